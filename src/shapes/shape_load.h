#pragma once
// A shape showing the file its `filename` names.

#include "shapes/shape_record.h"

namespace quarix {

// Drops what the shape showed and clears its change mark; then a shape file
// (".b2d", ".bz2") is read through the file cache now and replayed with the
// shape's tolerance, outline width and outline colour, and its model size
// gives the native size. An empty name, or a file that cannot be shown
// (logged with its name), leaves the native size (0, 0). The size takes the
// native size while it is zero.
void loadShape(ShapeRecord& shape);

}  // namespace quarix
