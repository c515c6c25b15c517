// The shape's render callback: the fill, the closed outline and the stroke
// of its flattened commands, rebuilt into a builder of their own whenever
// the shape is marked changed; or the file it names, loaded again.
#include <memory>

#include "scene3d/model_builder.h"
#include "shapes/fill_geometry.h"
#include "shapes/path_dashes.h"
#include "shapes/path_flatten.h"
#include "shapes/path_natives.h"
#include "shapes/shape_drawing.h"
#include "shapes/shape_load.h"
#include "shapes/shape_natives.h"
#include "shapes/stroke_geometry.h"

namespace quarix {
namespace {

// The closed outline: butt caps, round joins, the default miter limit,
// stretched texture coordinates and no texture.
constexpr int32_t kOutlineCap = 0;
constexpr int32_t kOutlineJoin = 1;
constexpr int32_t kOutlineType = 0;
constexpr float kOutlineMiterLimit = 10.0f;

// Scales the points, the box and the native size so that the drawing
// takes the shape's size. While editing, the scale stays what it was.
void rescalePoints(ShapeRecord& shape, PathPointList& points, PathBounds& bounds) {
  if (!shape.editing) shape.pointScale = shapePointScale(shape);
  const Vec2 scale = shape.pointScale;
  for (PathPoint& point : points) {
    point.x *= scale.x;
    point.y *= scale.y;
  }
  bounds.minX *= scale.x;
  bounds.maxX *= scale.x;
  bounds.minY *= scale.y;
  bounds.maxY *= scale.y;
  Vec2& native = shape.base.base.native;
  native.x *= scale.x;
  native.y *= scale.y;
}

std::unique_ptr<ModelBuilder> buildShapeGeometry(ShapeRecord& shape, PathPointList& points,
                                                 const PathBounds& bounds) {
  const Path2dRecord& path = shape.base;
  auto builder = std::make_unique<ModelBuilder>();
  if (shape.filled) {
    fillPolygon(*builder, points, static_cast<uint8_t>(shape.fillRule & 0xFF), shape.fillColor, shape.fillTexture,
                bounds.minX, bounds.minY, bounds.maxX - bounds.minX, bounds.maxY - bounds.minY);
  }
  if (shape.outlines && shape.outlineWidth > 0.0f) {
    strokePolyline(*builder, points, true, path.length, shape.outlineWidth, kOutlineCap, kOutlineJoin, kOutlineType,
                   kOutlineMiterLimit, shape.outlineColor, nullptr);
  }
  if (shape.strokeWidth > 0.0f) {
    // The points are dashed in place: the next rebuild flattens them anew.
    if (shape.dashes != nullptr) applyDashes(points, path.closed, shape.dashOffset, *shape.dashes);
    strokePolyline(*builder, points, path.closed, path.length, shape.strokeWidth, shape.strokeCap, shape.strokeJoin,
                   shape.strokeType, shape.miterLimit, path.strokeColor, shape.strokeTexture);
  }
  builder->commit();
  return builder;
}

}  // namespace

int32_t renderShape(VisobjRecord* object) {
  auto* shape = reinterpret_cast<ShapeRecord*>(object);
  if (shape == nullptr || !object->dirty) return 0;
  dropShapeDrawing(*shape);
  object->dirty = false;
  if (!isEmptyString(shape->filename)) {
    loadShape(*shape);
    return 0;
  }
  PathBounds bounds = flattenPath2d(&shape->base);
  shape->base.base.margin = shape->strokeWidth * 0.5f;
  PathPointList* points = shape->base.points;
  if (points == nullptr || points->empty()) return 0;
  if (shape->rescalePoints) {
    rescalePoints(*shape, *points, bounds);
  } else {
    shape->pointScale = {1.0f, 1.0f};
  }
  shape->base.length = pathLength(*points, shape->base.closed);
  showShapeBuilder(*shape, buildShapeGeometry(*shape, *points, bounds));
  return 0;
}

}  // namespace quarix
