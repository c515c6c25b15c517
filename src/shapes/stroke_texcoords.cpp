/*
 * Turns distance along a stroke into a texture u: walk adds each step to a running total and maps
 * that total through uAt, so steps must come in path order.
 */
#include "shapes/stroke_texcoords.h"

#include <algorithm>
#include <cmath>

#include "shapes/stroke_geometry.h"

namespace quarix {
namespace {

// Limited to 0 ... 0.99, so that a clamped u stays inside the texture.
float clamped(float u) { return std::isnan(u) ? 0.0f : std::clamp(u, 0.0f, 0.99f); }

}  // namespace

float StrokeTexCoords::uAt(float s) const {
  const float a = pathLength_, b = textureLength_;
  switch (type_) {
    case kStrokeStretch:
      return clamped(s / a);
    case kStrokeChase:
      return s >= a - b ? clamped((s - (a - b)) / b) : 0.0f;
    case kStrokeLead:
      return s <= b ? clamped(s / b) : 0.99f;
    case kStrokeRepeat:
      return s / (a / (a / b));
    case kStrokeRepeatWhole: {
      // Rounds to whole copies: path 10 and texture 4 give trunc(3.0) = 3, so u ends at 3. Below
      // half a copy k is 0 and plain repeat applies.
      const float k = std::trunc(a / b + 0.5f);
      return k >= 1.0f ? s / (a / k) : s / (a / (a / b));
    }
    default:
      return 0.0f;
  }
}

float StrokeTexCoords::walk(float distance) {
  walked_ += distance;
  const float u = uAt(walked_);
  return std::isfinite(u) ? u : 0.0f;
}

}  // namespace quarix
