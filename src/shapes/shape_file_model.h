#pragma once
// A shape file's draws as geometry: replayed (shape_file_replay.h) onto a
// canvas that flattens, fills and strokes into a ModelBuilder.

#include <memory>

#include "scene3d/model_builder.h"
#include "shapes/shape_file_replay.h"

namespace quarix {

// The canvas a replay draws into the builder with. Fills and strokes are
// untextured; the point list is the canvas's own.
class ModelBuilderCanvas : public ShapeFileCanvas {
public:
  explicit ModelBuilderCanvas(ModelBuilder& builder) : builder_(builder) {}
  void flatten(const std::vector<PathCommand>& commands, float tolerance, bool closed, PathBounds& bounds) override;
  void fill(uint8_t fillRule, uint32_t colour, float minX, float minY, float width, float height) override;
  void stroke(const ShapeFileStroke& stroke) override;

private:
  ModelBuilder& builder_;
  PathPointList points_;
};

// A new builder holding the drawing, committed (its components are the
// drawing's fills and strokes in file order), its model size the
// drawing's size.
std::unique_ptr<ModelBuilder> buildShapeFileModel(const ShapeFileDrawing& drawing, const ShapeFileStyle& style);

}  // namespace quarix
