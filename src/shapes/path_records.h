#pragma once
// The records of every vector outline: drawing commands as scripts, shapes
// and shape files give them, and the flattened points that fills, strokes,
// dashes and line drawing read. The same records serve 2-D paths (the third
// value is a stroke-width factor) and 3-D paths (it is z).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "objects/values/value_types.h"

namespace quarix {

enum PathCommandKind : int32_t {
  kPathMoveTo = 1,
  kPathLineTo = 2,
  kPathCubicTo = 3,
  kPathClose = 4,  // kept in the list; flattening skips it
};

// One drawing command: ten 32-bit words.
struct PathCommand {
  int32_t kind;
  Vec3 p1;  // where the command goes
  Vec3 p2;  // a cubic's first control point; zero otherwise
  Vec3 p3;  // a cubic's second control point; zero otherwise
};
static_assert(sizeof(PathCommand) == 40);

// One flattened point.
struct PathPoint {
  float x;
  float y;
  float w;            // stroke-width factor (2-D) or z (3-D)
  uint8_t connected;  // 0: the point begins a contour; else a segment joins it to the one before
};

using PathCommandList = std::vector<PathCommand>;
using PathPointList = std::vector<PathPoint>;

// What flattening widens: x, y and the third value. Starts empty (the
// largest float and its negation).
struct PathBounds {
  float minX = std::numeric_limits<float>::max();
  float maxX = -std::numeric_limits<float>::max();
  float minY = std::numeric_limits<float>::max();
  float maxY = -std::numeric_limits<float>::max();
  float minZ = std::numeric_limits<float>::max();
  float maxZ = -std::numeric_limits<float>::max();

  bool empty() const { return minX > maxX; }
  void widen(const PathPoint& point) {
    if (point.x < minX) minX = point.x;
    if (point.x > maxX) maxX = point.x;
    if (point.y < minY) minY = point.y;
    if (point.y > maxY) maxY = point.y;
    if (point.w < minZ) minZ = point.w;
    if (point.w > maxZ) maxZ = point.w;
  }
};

// The most points one outline may flatten or be dashed to, and the most a
// fill or a stroke takes: past it the outline is refused with a log line
// rather than left to eat memory and time.
inline constexpr size_t kMaxPathPoints = size_t{1} << 18;

// How deep a cubic is split before its pieces count as flat whatever the
// tolerance: 2^16 pieces at most, so a tolerance of zero, a NaN or a
// coordinate far beyond the tolerance still ends.
inline constexpr int kMaxCurveDepth = 16;

}  // namespace quarix
