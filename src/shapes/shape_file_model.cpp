/*
 * Builds a committed ModelBuilder from a shape file's draws. The canvas passes the replay's calls
 * on to the flattening, fill and stroke code; flatten leaves its points in points_, which later
 * fills and strokes read, so it has to run first for each draw.
 */
#include "shapes/shape_file_model.h"

#include "shapes/fill_geometry.h"
#include "shapes/path_flatten.h"
#include "shapes/stroke_geometry.h"

namespace quarix {

void ModelBuilderCanvas::flatten(const std::vector<PathCommand>& commands, float tolerance, bool closed,
                                 PathBounds& bounds) {
  flattenPath(commands, tolerance, points_, closed, bounds);
}

void ModelBuilderCanvas::fill(uint8_t fillRule, uint32_t colour, float minX, float minY, float width,
                              float height) {
  fillPolygon(builder_, points_, fillRule, colour, nullptr, minX, minY, width, height);
}

void ModelBuilderCanvas::stroke(const ShapeFileStroke& stroke) {
  strokePolyline(builder_, points_, stroke.closed, stroke.length, stroke.width, stroke.cap, stroke.join, stroke.type,
                 stroke.miterLimit, stroke.colour, nullptr);
}

std::unique_ptr<ModelBuilder> buildShapeFileModel(const ShapeFileDrawing& drawing, const ShapeFileStyle& style) {
  auto builder = std::make_unique<ModelBuilder>();
  ModelBuilderCanvas canvas(*builder);
  builder->size = replayShapeFile(drawing, style, canvas);
  // Committed only once the replay has added its last stroke.
  builder->commit();
  return builder;
}

}  // namespace quarix
