/*
 * Sets up and frees shape records and carries out their script methods. Switching editing on or
 * off raises the dirty mark, and the geometry follows when renderShape next runs; setting the file
 * name loads at once instead.
 */
#include "shapes/shape_natives.h"

#include <cmath>
#include <cstdarg>

#include "scene3d/model_builder.h"
#include "shapes/fill_geometry.h"
#include "shapes/fill_tessellator.h"
#include "shapes/path_flatten.h"
#include "shapes/path_natives.h"
#include "shapes/shape_drawing.h"
#include "shapes/shape_load.h"
#include "support/log.h"

namespace quarix {
namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0x000000FFu;

VisobjRecord& visobjOf(ShapeRecord& shape) { return shape.base.base.base; }

// The tessellator and the fill's point store are made once, for the first
// shape of the process.
void prepareFillOnce() {
  // A function-local static is initialised once, even if several threads get here together.
  static const bool prepared = [] {
    createTessellator();
    reserveFillPointStore();
    return true;
  }();
  (void)prepared;
}

}  // namespace

// Fields are overwritten without freeing what they held, so the record must not already own a dash
// list or builder.
void initShape(ShapeRecord* shape) {
  if (shape == nullptr) return;
  prepareFillOnce();
  initPath2d(&shape->base);
  shape->filename = nullptr;
  shape->model = nullptr;
  shape->strokeTexture = nullptr;
  shape->fillTexture = nullptr;
  shape->pointScale = {1.0f, 1.0f};
  shape->fillColor = kOpaqueWhite;
  shape->outlineColor = kBlack;
  shape->strokeCap = 0;   // butt
  shape->strokeJoin = 1;  // round
  shape->fillRule = 0;    // non-zero
  shape->strokeType = 0;  // stretch
  shape->strokeWidth = 1.0f;
  shape->miterLimit = 10.0f;
  shape->outlineWidth = 1.0f;
  shape->dashOffset = 0.0f;
  shape->filled = false;
  shape->rescalePoints = false;
  shape->outlines = false;
  shape->editing = false;
  shape->dashes = new DashList();
  shape->builder = nullptr;
  visobjOf(*shape).renderCallback = renderShape;
}

void destroyShape(ShapeRecord* shape) {
  if (shape == nullptr) return;
  // Goes in the reverse order of initShape, with the path_2d part last.
  dropShapeDrawing(*shape);
  delete shape->dashes;
  shape->dashes = nullptr;
  destroyPath2d(&shape->base);
}

void shapeMarkChanged(ShapeRecord* shape) {
  if (shape != nullptr) visobjOf(*shape).dirty = true;
}

void shapeOnSetFilename(ShapeRecord* shape) {
  if (shape != nullptr) loadShape(*shape);
}

void shapeEditOn(ShapeRecord* shape) {
  if (shape == nullptr) return;
  shape->editing = true;
  shapeMarkChanged(shape);
}

void shapeEditOff(ShapeRecord* shape) {
  if (shape == nullptr) return;
  // Marked before the editing test, so the call asks for a rebuild even when editing was already
  // off.
  shapeMarkChanged(shape);
  if (!shape->editing) return;
  const PathBounds bounds = flattenPath2d(&shape->base);
  shape->pointScale = shapePointScale(*shape);
  shape->editing = false;
  // Without points there is no box to move to the origin.
  if (bounds.empty() || shape->base.commands == nullptr) return;
  // With a box starting at x 30 and an object scale of 2, the commands move by -30 and the
  // position by +60, so the two shifts cancel on screen.
  shiftPath(*shape->base.commands, {-bounds.minX, -bounds.minY, 0.0f});
  Visobj2dRecord& object = shape->base.base;
  object.position.x += bounds.minX * object.scale.x;
  object.position.y += bounds.minY * object.scale.y;
}

void shapeDashes(int32_t count, ShapeRecord* shape, ...) {
  if (shape == nullptr || shape->dashes == nullptr) return;
  va_list values;
  va_start(values, shape);
  // The old pattern goes even if no new length is accepted; a call without lengths just empties
  // the list.
  shape->dashes->clear();
  // The count includes the receiver.
  for (int32_t i = 1; i < count; ++i) {
    // Fetched before it is checked, so a refused length still moves the list on to the next one.
    const auto length = static_cast<float>(va_arg(values, double));
    // Written as a negation so that NaN, which fails every comparison, is refused here too; that
    // leaves positive infinity for the next test.
    if (!(length > 0.0f)) {
      logPrintf(kLogError, "Dash length must be greater than zero.");
    } else if (!std::isfinite(length)) {
      logPrintf(kLogError, "dashes: a length is not a finite number; it is left out");
    } else {
      shape->dashes->push_back(length);
    }
  }
  va_end(values);
}

}  // namespace quarix
