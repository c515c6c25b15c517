// GEOMETRY: every change of a band or of the minimum size goes to the
// window at once, both values of its pair; without a window the members only
// keep their values.
#include "window/script/geometry_record.h"
#include "window/script/window_record.h"
#include "window/window_manager.h"

namespace quarix {

namespace {

// Gives a geometry record its defaults and passes its values on to the window manager, one pair at
// a time after a change or all together through applyGeometry. The change routines keep no state
// of their own: each reads its pair from the record, so the record must already hold the new value
// when the routine is called. They look the window up again on every call, so a change made while
// there is none stays in the record until applyGeometry hands it over.
constexpr int32_t kNoBand = -1;

}  // namespace

// Leaves the header alone; initWindowObject fills the embedded record's header itself before it
// calls this.
void initGeometry(GeometryRecord* geometry) {
  if (geometry == nullptr) return;
  geometry->dragMinY = geometry->dragMaxY = kNoBand;
  geometry->topResizeMinY = geometry->topResizeMaxY = kNoBand;
  geometry->bottomResizeMinY = geometry->bottomResizeMaxY = kNoBand;
  geometry->leftResizeMinX = geometry->leftResizeMaxX = kNoBand;
  geometry->rightResizeMinX = geometry->rightResizeMaxX = kNoBand;
  geometry->minWidth = geometry->minHeight = 0;
}

// Setting the two ends one after the other sends two ranges: from the defaults, a minimum of 0 and
// then a maximum of 30 send (0, -1) and then (0, 30).
void geometryOnSetDrag(GeometryRecord* geometry) {
  WindowManager* manager = actingWindowManager();
  if (geometry != nullptr && manager != nullptr) manager->setDragRangeY(geometry->dragMinY, geometry->dragMaxY);
}

void geometryOnSetTopResize(GeometryRecord* geometry) {
  WindowManager* manager = actingWindowManager();
  if (geometry != nullptr && manager != nullptr) {
    manager->setTopResizeRangeY(geometry->topResizeMinY, geometry->topResizeMaxY);
  }
}

void geometryOnSetBottomResize(GeometryRecord* geometry) {
  WindowManager* manager = actingWindowManager();
  if (geometry != nullptr && manager != nullptr) {
    manager->setBottomResizeRangeY(geometry->bottomResizeMinY, geometry->bottomResizeMaxY);
  }
}

void geometryOnSetLeftResize(GeometryRecord* geometry) {
  WindowManager* manager = actingWindowManager();
  if (geometry != nullptr && manager != nullptr) {
    manager->setLeftResizeRangeX(geometry->leftResizeMinX, geometry->leftResizeMaxX);
  }
}

void geometryOnSetRightResize(GeometryRecord* geometry) {
  WindowManager* manager = actingWindowManager();
  if (geometry != nullptr && manager != nullptr) {
    manager->setRightResizeRangeX(geometry->rightResizeMinX, geometry->rightResizeMaxX);
  }
}

void geometryOnSetMinimumSize(GeometryRecord* geometry) {
  WindowManager* manager = actingWindowManager();
  if (geometry != nullptr && manager != nullptr) manager->setMinimumSize(geometry->minWidth, geometry->minHeight);
}

// Bands no script has touched are sent too, as (-1, -1). A pair added to the record needs a call
// here besides its change routine, or values set before the window opens never reach it.
void applyGeometry(WindowManager& manager, const GeometryRecord& geometry) {
  manager.setDragRangeY(geometry.dragMinY, geometry.dragMaxY);
  manager.setTopResizeRangeY(geometry.topResizeMinY, geometry.topResizeMaxY);
  manager.setBottomResizeRangeY(geometry.bottomResizeMinY, geometry.bottomResizeMaxY);
  manager.setLeftResizeRangeX(geometry.leftResizeMinX, geometry.leftResizeMaxX);
  manager.setRightResizeRangeX(geometry.rightResizeMinX, geometry.rightResizeMaxX);
  manager.setMinimumSize(geometry.minWidth, geometry.minHeight);
}

}  // namespace quarix
