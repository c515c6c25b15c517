/*
 * Gives a shape its picture from the file it names, choosing by extension between a cached 3-D
 * model and a vector drawing replayed into a new builder. The old picture is dropped first, and
 * each way out sets the native size. A cached model is only pointed to, while a drawing's builder
 * is handed over to the shape.
 */
#include "shapes/shape_load.h"

#include "shapes/shape_drawing.h"
#include "shapes/shape_file_loading.h"
#include "shapes/shape_file_model.h"
#include "scene/visobj_natives.h"
#include "scene3d/model_cache.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {
namespace {

// Any other extension is a 3-D model, shared through the model cache
// (which keeps it for the process) and drawn without being owned.
void showModelFile(ShapeRecord& shape, const std::u16string& name) {
  shape.model = loadModelNow(name);
  if (shape.model == nullptr) {
    setShapeNativeSize(shape, 0.0f, 0.0f);
    return;
  }
  visobjUseModelComponents(&shape.base.base.base, shape.model);
  setShapeNativeSize(shape, shape.model->size.x, shape.model->size.y);
}

}  // namespace

void loadShape(ShapeRecord& shape) {
  dropShapeDrawing(shape);
  // Cleared before loading, so a file that fails is not tried again until the shape is next marked
  // changed.
  shape.base.base.base.dirty = false;
  const std::u16string name = toWideOrEmpty(shape.filename);
  std::optional<ShapeFileDrawing> drawing;
  // Tested first, because a name without an extension would otherwise count as a model file.
  if (!name.empty() && fileExtension(name) == nullptr) {
    logPrintf(kLogWarning, "shape: '%s' has no file extension; nothing is shown",
              toUtf8OrEmpty(shape.filename).c_str());
  } else if (!name.empty() && !isShapeFileName(name)) {
    showModelFile(shape, name);
    return;
  } else if (!name.empty()) {
    drawing = loadShapeFile(name);
  }
  if (!drawing) {
    setShapeNativeSize(shape, 0.0f, 0.0f);
    return;
  }
  const ShapeFileStyle style{shape.base.tolerance, shape.outlineWidth, shape.outlineColor};
  std::unique_ptr<ModelBuilder> builder = buildShapeFileModel(*drawing, style);
  // The pointer and the size are taken before the move below, which leaves builder null.
  shape.model = builder.get();
  setShapeNativeSize(shape, builder->size.x, builder->size.y);
  showShapeBuilder(shape, std::move(builder));
}

}  // namespace quarix
