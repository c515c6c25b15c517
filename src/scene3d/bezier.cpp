#include "scene3d/bezier.h"

#include <algorithm>

namespace quarix {

namespace {

// The control points within this squared distance of the chord make a
// segment flat enough to be read linearly in its parameter.
constexpr float kFlatness = 0.001f;
// Each split quarters the control points' distance from the chord, so real
// curves are flat long before this; it only ends the loop for values whose
// float spacing is coarser than the flatness.
constexpr int kMaxSplits = 64;

Vec2 midpoint(const Vec2& a, const Vec2& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

float distanceSquared(const Vec2& a, const Vec2& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool holds(const BezierSegment& segment, float t) { return segment.p0.x <= t && t <= segment.p3.x; }

}  // namespace

float pointSegmentDistanceSquared(const Vec2& p, const Vec2& a, const Vec2& b) {
  if (a.x == b.x && a.y == b.y) return distanceSquared(p, a);
  const Vec2 ab{b.x - a.x, b.y - a.y};
  const float s = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y);
  if (s <= 0.0f) return distanceSquared(p, a);
  if (s >= 1.0f) return distanceSquared(p, b);
  return distanceSquared(p, {a.x + s * ab.x, a.y + s * ab.y});
}

BezierHalves bezierSplit(const BezierSegment& s) {
  const Vec2 m01 = midpoint(s.p0, s.p1);
  const Vec2 m12 = midpoint(s.p1, s.p2);
  const Vec2 m23 = midpoint(s.p2, s.p3);
  const Vec2 m012 = midpoint(m01, m12);
  const Vec2 m123 = midpoint(m12, m23);
  const Vec2 m = midpoint(m012, m123);
  return {{s.p0, m01, m012, m}, {m, m123, m23, s.p3}};
}

Vec2 bezierPoint(const BezierSegment& s, float u) {
  const float v = 1.0f - u;
  const float a = v * v * v;
  const float b = 3 * u * v * v;
  const float c = 3 * u * u * v;
  const float d = u * u * u;
  return {a * s.p0.x + b * s.p1.x + c * s.p2.x + d * s.p3.x, a * s.p0.y + b * s.p1.y + c * s.p2.y + d * s.p3.y};
}

float bezierCurveValue(int32_t count, const BezierSegment* segments, float t) {
  if (count <= 0 || segments == nullptr) return 0.0f;
  const BezierSegment* found = nullptr;
  for (int32_t i = 0; i < count && found == nullptr; ++i) {
    if (t < segments[i].p0.x) return segments[i].p0.y;
    if (holds(segments[i], t)) found = &segments[i];
  }
  if (found == nullptr) return segments[count - 1].p3.y;

  BezierSegment segment = *found;
  for (int split = 0; split < kMaxSplits; ++split) {
    const float d1 = pointSegmentDistanceSquared(segment.p1, segment.p0, segment.p3);
    const float d2 = pointSegmentDistanceSquared(segment.p2, segment.p0, segment.p3);
    if (!(std::max(d1, d2) > kFlatness)) break;
    const BezierHalves halves = bezierSplit(segment);
    segment = holds(halves.left, t) ? halves.left : halves.right;
  }
  // A segment without width is a step at its time: its start value.
  const float width = segment.p3.x - segment.p0.x;
  const float u = width != 0.0f ? (t - segment.p0.x) / width : 0.0f;
  return bezierPoint(segment, u).y;
}

}  // namespace quarix
