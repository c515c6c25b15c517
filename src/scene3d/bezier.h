#pragma once
// Cubic Bezier curves of time (x) against value (y), as motions carry them:
// the value at a time comes from the segment holding the time, split in
// halves until it is flat enough to be read by its parameter.

#include <cstdint>

#include "scene3d/bone.h"

namespace quarix {

// The halves of a segment at its parameter one half (de Casteljau).
struct BezierHalves {
  BezierSegment left;
  BezierSegment right;
};

// The value of the curve at time t: the first y before the first segment,
// the last y after the last; 0 for a curve without segments.
float bezierCurveValue(int32_t count, const BezierSegment* segments, float t);
BezierHalves bezierSplit(const BezierSegment& segment);
// (1 - u)^3 P0 + 3u(1 - u)^2 P1 + 3u^2(1 - u) P2 + u^3 P3.
Vec2 bezierPoint(const BezierSegment& segment, float u);
// The squared distance from p to the segment from a to b.
float pointSegmentDistanceSquared(const Vec2& p, const Vec2& a, const Vec2& b);

}  // namespace quarix
