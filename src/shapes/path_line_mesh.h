#pragma once
// The white lines a path object shows of its flattened points.

#include "scene/visobj_records.h"
#include "shapes/path_records.h"

namespace quarix {

// Gives the object owned line-list components of the points: a segment to
// every connected point from the one before, and with `closed` (when
// flattening marked the first point connected) the one from the last back
// to the first. Vertex z is 0, or each point's third value with
// `thirdIsZ`; lighting and depth are off, the colour white. Up to 65536
// points make one component (reused when its counts are unchanged); more
// are split over several, as 16-bit indices require.
void buildPathLines(VisobjRecord* object, const PathPointList& points, bool closed, bool thirdIsZ);

}  // namespace quarix
