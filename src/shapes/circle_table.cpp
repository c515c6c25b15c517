/*
 * Approximates a circle by evenly spaced points, each stored with the edges on its two sides, and
 * finds where the half circle facing a direction starts and ends. prepareCircleTable must succeed
 * first; arcStart and arcEnd then scan the edges with orient.
 */
#include "shapes/circle_table.h"

#include <cmath>
#include <new>

namespace quarix {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Chooses the count so that edges stray at most about 0.2 from the circle: radius 3 gives 8.56,
// rounded up to 9, then to the even 10.
int32_t entriesFor(float radius) {
  if (radius < 0.2f) return 4;
  const float n = std::ceil(static_cast<float>(M_PI) / std::acos(1.0f - 0.2f / radius));
  // The negated test also catches NaN, and infinity from acos(1) at huge radii.
  if (!(n < static_cast<float>(kMaxCircleEntries))) return kMaxCircleEntries;
  const auto count = static_cast<int32_t>(n);
  return count % 2 == 0 ? count : count + 1;
}

Vec2 minus(const Vec2& a, const Vec2& b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

// Gives -1 when b lies counterclockwise of a (y up), as (0, 1) does of (1, 0).
int32_t orient(const Vec2& a, const Vec2& b) {
  const float product = b.x * a.y - a.x * b.y;
  if (product > 0.0f) return 1;
  if (product < 0.0f) return -1;
  if (a.x == 0.0f && a.y == 0.0f) return 1;
  if (b.x == 0.0f && b.y == 0.0f) return -1;
  return 0;
}

bool prepareCircleTable(CircleTable& table, float radius) {
  if (table.radius == radius && table.count > 0) return true;
  const int32_t n = entriesFor(radius);
  try {
    table.entries.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    table.entries.clear();
    table.count = 0;
    table.radius = -1.0f;
    return false;
  }
  table.count = n;
  table.radius = radius;
  for (int32_t i = 0; i < n; ++i) {
    const float angle = static_cast<float>(i * kTwoPi) / static_cast<float>(n);
    table.entries[static_cast<size_t>(i)].point = {radius * std::cos(angle), radius * std::sin(angle)};
  }
  // A separate pass, since edges need both neighbours' points, wrapping at the ends.
  for (int32_t i = 0; i < n; ++i) {
    CircleEntry& entry = table.entries[static_cast<size_t>(i)];
    const Vec2& next = table.entries[static_cast<size_t>((i + 1) % n)].point;
    const Vec2& previous = table.entries[static_cast<size_t>((i + n - 1) % n)].point;
    entry.edgeToNext = minus(next, entry.point);
    entry.edgeFromPrevious = minus(entry.point, previous);
  }
  return true;
}

// With four points and d = (1, 0) this finds 3, the lowest point, and arcEnd finds 1, the highest;
// the arc wraps through 0.
int32_t arcStart(const CircleTable& table, const Vec2& d) {
  for (int32_t i = 0; i < table.count; ++i) {
    const CircleEntry& entry = table.entries[static_cast<size_t>(i)];
    if (orient(d, entry.edgeToNext) < 0 && orient(d, entry.edgeFromPrevious) >= 0) return i;
  }
  return table.count;
}

int32_t arcEnd(const CircleTable& table, const Vec2& d) {
  const Vec2 back{-d.x, -d.y};
  for (int32_t i = table.count - 1; i >= 0; --i) {
    const CircleEntry& entry = table.entries[static_cast<size_t>(i)];
    if (orient(entry.edgeToNext, back) >= 0 && orient(entry.edgeFromPrevious, back) < 0) return i;
  }
  return -1;
}

}  // namespace quarix
