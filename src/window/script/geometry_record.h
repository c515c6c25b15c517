#pragma once
// GEOMETRY: the custom window frame's drag and resize bands and minimum
// size. The WINDOW record embeds one as its member "geometry".

#include <cstdint>

#include "script/record_layouts.h"

namespace quarix {

class Declarations;
class WindowManager;
struct TypeDescriptor;

struct GeometryRecord {
  ObjectHeaderLayout header;
  int32_t dragMinY, dragMaxY;
  int32_t topResizeMinY, topResizeMaxY;
  int32_t bottomResizeMinY, bottomResizeMaxY;
  int32_t leftResizeMinX, leftResizeMaxX;
  int32_t rightResizeMinX, rightResizeMaxX;
  int32_t minWidth, minHeight;
};
static_assert(sizeof(GeometryRecord) == 72);

void initGeometry(GeometryRecord* geometry);
// Each sends both values of its pair to the window, whichever changed.
void geometryOnSetDrag(GeometryRecord* geometry);
void geometryOnSetTopResize(GeometryRecord* geometry);
void geometryOnSetBottomResize(GeometryRecord* geometry);
void geometryOnSetLeftResize(GeometryRecord* geometry);
void geometryOnSetRightResize(GeometryRecord* geometry);
void geometryOnSetMinimumSize(GeometryRecord* geometry);

// Hands every band and the minimum size to a window just opened, so what
// scripts set before the window existed holds too.
void applyGeometry(WindowManager& manager, const GeometryRecord& geometry);

TypeDescriptor* declareGeometry(Declarations& types);

}  // namespace quarix
