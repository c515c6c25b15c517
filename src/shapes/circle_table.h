#pragma once
// The polygon a round join or cap follows: points on a circle about the
// origin, counter-clockwise, with the edges to and from each neighbour, and
// the positions where an arc about a direction starts and ends.

#include <cstdint>
#include <vector>

#include "objects/values/value_types.h"

namespace quarix {

// The most entries a table takes, however wide the stroke: a circle of
// radius r otherwise needs about pi / acos(1 - 0.2 / r) of them, which grows
// without bound (and is infinite once 0.2 / r is below a float's precision).
inline constexpr int32_t kMaxCircleEntries = 1024;

struct CircleEntry {
  Vec2 point;
  Vec2 edgeToNext;
  Vec2 edgeFromPrevious;
};

struct CircleTable {
  float radius = -1.0f;  // none built yet
  int32_t count = 0;
  std::vector<CircleEntry> entries;
};

// The sign of b.x * a.y - a.x * b.y; when that is zero, +1 if a is the zero
// vector, -1 if b is, else 0.
int32_t orient(const Vec2& a, const Vec2& b);

// Keeps the table when it has this radius, else rebuilds it: 4 entries below
// a radius of 0.2, else enough that no edge strays more than 0.2 from the
// circle (an even count, at most kMaxCircleEntries). False when its memory
// cannot be had.
bool prepareCircleTable(CircleTable& table, float radius);
// The entries of the table's count that a direction d's arc starts at (the
// first from 0 upward whose edge to the next turns left of d while the edge
// from the previous does not; `count` for none) and ends at (the first from
// the top downward whose edges straddle -d the other way; -1 for none).
int32_t arcStart(const CircleTable& table, const Vec2& d);
int32_t arcEnd(const CircleTable& table, const Vec2& d);

}  // namespace quarix
