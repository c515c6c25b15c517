#pragma once
// The bridge to the polygon tessellator that fills outlines: one tessellator
// for the process, the winding rule, and a polygon given contour by contour
// as addresses of points in a store, delivered back as a list of triangles:
// every three indices, positions in the store, make one.
//
// The tessellator keeps the addresses of the points it was given and the
// intersection points it asked for, so the store must not move while a
// polygon is open: intersection points are appended only while the store
// has room within its capacity and within 16-bit positions, and a polygon
// that needs more fails instead (endTessPolygon says so).
//
// Process-wide and unlocked: only the window thread fills.

#include <cstdint>
#include <vector>

#include "shapes/path_records.h"

namespace quarix {

// The most points a store may hold: positions are 16-bit.
inline constexpr size_t kMaxTessPoints = 65536;

// Creates the tessellator on its first call; false when it cannot be made
// (logged once).
bool createTessellator();
// Fill rule byte: 1 odd, 2 positive, 3 negative, 4 absolute value at least
// two, 0 and any other value non-zero.
void setWindingRule(uint8_t fillRule);
// Remembers the store and the index list (emptied) as current and begins a
// polygon and its first contour.
void beginTessPolygon(PathPointList& store, std::vector<uint16_t>& indices);
void nextTessContour();
// `point` is an element of the current store.
void tessVertex(PathPoint* point);
// Ends the contour and the polygon; the tessellator delivers the triangles
// now. False when it failed or the store ran out of room: the index list is
// then left empty. The GL error state is not touched: the tessellator makes
// no GL calls, and there may be no current context to ask.
bool endTessPolygon();

}  // namespace quarix
