#pragma once
// The records every vector outline is kept in: the drawing commands of a
// path, shape or shape file, and the points they flatten to. The third value
// of each point is the stroke-width factor in 2-D paths (1.0 in shape files)
// and z in 3-D paths.

#include <cfloat>
#include <cstdint>

#include "objects/values/value_types.h"

namespace quarix {

// Values of `PathCommand::kind`. Flattening skips a close.
enum PathCommandKind : int32_t {
  kPathMoveTo = 1,
  kPathLineTo = 2,
  kPathCubicTo = 3,
  kPathClose = 4,
};

// One drawing command: a fixed record of ten 32-bit words.
struct PathCommand {
  int32_t kind;
  Vec3 p1;  // the point the command goes to
  Vec3 p2;  // a cubic's first control point; zero otherwise
  Vec3 p3;  // a cubic's second control point; zero otherwise
};
static_assert(sizeof(PathCommand) == 40);

// One flattened point.
struct PathPoint {
  float x;
  float y;
  float w;
  uint8_t connected;  // 0: begins a contour; else a straight segment joins it to the point before
};

// The box flattening widens: it starts empty (each minimum at the largest
// float, each maximum at its negation).
struct PathBounds {
  float minX = FLT_MAX;
  float maxX = -FLT_MAX;
  float minY = FLT_MAX;
  float maxY = -FLT_MAX;
  float minZ = FLT_MAX;
  float maxZ = -FLT_MAX;
};

}  // namespace quarix
