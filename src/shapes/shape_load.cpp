#include "shapes/shape_load.h"

#include "shapes/shape_drawing.h"
#include "shapes/shape_file_loading.h"
#include "shapes/shape_file_model.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {
namespace {

// The draws of the shape's file; none for an empty name or a file that
// cannot be shown (logged).
std::optional<ShapeFileDrawing> drawingOf(const ShapeRecord& shape) {
  const std::u16string name = toWideOrEmpty(shape.filename);
  if (name.empty()) return std::nullopt;
  if (isShapeFileName(name)) return loadShapeFile(name);
  const std::string shown = toUtf8OrEmpty(shape.filename);
  if (fileExtension(name) == nullptr) {
    logPrintf(kLogWarning, "shape: '%s' has no file extension; nothing is shown", shown.c_str());
  } else {
    // Other extensions are 3-D models, which no model cache loads yet.
    logPrintf(kLogWarning, "shape: '%s' is not a shape file (.b2d, .bz2); model files cannot be shown yet",
              shown.c_str());
  }
  return std::nullopt;
}

}  // namespace

void loadShape(ShapeRecord& shape) {
  dropShapeDrawing(shape);
  shape.base.base.base.dirty = false;
  const std::optional<ShapeFileDrawing> drawing = drawingOf(shape);
  if (!drawing) {
    setShapeNativeSize(shape, 0.0f, 0.0f);
    return;
  }
  const ShapeFileStyle style{shape.base.tolerance, shape.outlineWidth, shape.outlineColor};
  std::unique_ptr<ModelBuilder> builder = buildShapeFileModel(*drawing, style);
  shape.model = builder.get();
  setShapeNativeSize(shape, builder->size.x, builder->size.y);
  showShapeBuilder(shape, std::move(builder));
}

}  // namespace quarix
