#pragma once
// The natives of `shape`: construction, the change mark, editing, dashes,
// the file name, and the render callback that rebuilds the fill, outline
// and stroke (or reloads the file) when the shape is marked changed.

#include <cstdint>

#include "shapes/shape_record.h"

namespace quarix {

// The constructor initialises the path_2d part too; the destructor frees
// what both parts hold (only the nearest destructor runs).
void initShape(ShapeRecord* shape);
void destroyShape(ShapeRecord* shape);

// RENDER_CALLBACK: rebuilds what the shape shows when it is marked changed,
// clearing the mark; always 0.
int32_t renderShape(VisobjRecord* object);

// The change callback of the drawing members, and the method "dirty".
void shapeMarkChanged(ShapeRecord* shape);
// The change callback of "filename": the file is shown at once.
void shapeOnSetFilename(ShapeRecord* shape);

// Methods.
void shapeEditOn(ShapeRecord* shape);
// Flattens, keeps the scale the points had while editing, moves the
// commands so that the drawing's box starts at the origin and moves the
// position so that it stays where it was.
void shapeEditOff(ShapeRecord* shape);
// The dash lengths as real64 values after the shape.
void shapeDashes(int32_t count, ShapeRecord* shape, ...);

}  // namespace quarix
