#pragma once
// What a shape shows: the model in its MODEL and MODELBUILDER members and
// the mesh components it points at, shared by the rebuild and the loading
// of a file.

#include <memory>

#include "shapes/shape_record.h"

namespace quarix {

// Drops the mesh components, MODEL and the builder (freed).
void dropShapeDrawing(ShapeRecord& shape);
// The committed builder becomes the shape's (owned) and what it draws.
void showShapeBuilder(ShapeRecord& shape, std::unique_ptr<ModelBuilder> builder);
// The native size and the default size rule: the size takes the native
// size while it is zero.
void setShapeNativeSize(ShapeRecord& shape, float width, float height);
// Size over native size on each axis, a native size of 0 counting as 1:
// what rescale_points scales the points by.
Vec2 shapePointScale(const ShapeRecord& shape);

}  // namespace quarix
