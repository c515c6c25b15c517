/*
 * Manages the builder a shape owns and the sizes its drawing is scaled by. Showing a builder
 * overwrites the old pointer without freeing it, so dropShapeDrawing must come first when one is
 * held.
 */
#include "shapes/shape_drawing.h"

#include "scene/visobj_natives.h"
#include "scene3d/model_builder.h"

namespace quarix {

void dropShapeDrawing(ShapeRecord& shape) {
  // The components are the builder's: the object lets go of them first.
  visobjReleaseMeshComponents(&shape.base.base.base);
  shape.model = nullptr;
  delete shape.builder;
  shape.builder = nullptr;
}

void showShapeBuilder(ShapeRecord& shape, std::unique_ptr<ModelBuilder> builder) {
  shape.builder = builder.release();
  visobjUseModelComponents(&shape.base.base.base, shape.builder);
}

void setShapeNativeSize(ShapeRecord& shape, float width, float height) {
  shape.base.base.native = {width, height};
  visobj2dDefaultSize(&shape.base.base);
}

Vec2 shapePointScale(const ShapeRecord& shape) {
  const Visobj2dRecord& object = shape.base.base;
  // A size of 200 over a native 50 gives 4; over a native 0 it gives 200, avoiding a division by
  // zero.
  const auto factor = [](float size, float native) { return size / (native != 0.0f ? native : 1.0f); };
  return {factor(object.size.x, object.native.x), factor(object.size.y, object.native.y)};
}

}  // namespace quarix
