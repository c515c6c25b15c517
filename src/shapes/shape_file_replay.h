#pragma once
// Replaying a shape file's draws: each draw's commands are flattened, then
// filled (fill on), outlined (the shape's outline width above 0 and its
// outline colour not 0) and stroked (the draw's stroke width above 0 and
// its stroke colour not 0), in that order. The flattening, fill and stroke
// are the canvas's; what is drawn, with what and in which order is this
// file's.

#include <cstdint>
#include <vector>

#include "objects/values/value_types.h"
#include "shapes/path_records.h"
#include "shapes/shape_file.h"

namespace quarix {

// What the shape showing a file gives its replay.
struct ShapeFileStyle {
  float tolerance = 0.0f;         // of the flattening
  float outlineWidth = 0.0f;      // of the closed outline around each draw
  uint32_t outlineColour = 0;
};

struct ShapeFileStroke {
  bool closed = false;
  float length = 1.0f;  // the length the stroke's texture coordinates run over
  float width = 0.0f;
  int32_t cap = 0;
  int32_t join = 1;
  int32_t type = 0;  // texture placement along the stroke
  float miterLimit = 10.0f;
  uint32_t colour = 0;
};

// The geometry a replay draws with. flatten replaces the canvas's current
// point list; fill and stroke draw that list.
class ShapeFileCanvas {
public:
  virtual ~ShapeFileCanvas() = default;
  // Widens the bounds by every point flattened.
  virtual void flatten(const std::vector<PathCommand>& commands, float tolerance, bool closed,
                       PathBounds& bounds) = 0;
  // The box is that of everything flattened so far, earlier draws included.
  virtual void fill(uint8_t fillRule, uint32_t colour, float minX, float minY, float width, float height) = 0;
  virtual void stroke(const ShapeFileStroke& stroke) = 0;
};

// Replays every draw; the result is the size of the drawing (the bounds'
// extent, 0 on an axis that nothing widened), the model size of the
// geometry the canvas made.
Vec3 replayShapeFile(const ShapeFileDrawing& drawing, const ShapeFileStyle& style, ShapeFileCanvas& canvas);

}  // namespace quarix
