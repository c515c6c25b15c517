/*
 * Strokes a flattened outline into a ModelBuilder, as line strips or as triangles depending on the
 * width. Input that cannot be stroked is turned away before the builder is touched; then the
 * texture coordinates and the material, which both ways need, are set up. The hairline path feeds
 * the coordinate walker one segment length at a time, so points have to be visited in path order.
 */
#include "shapes/stroke_geometry.h"

#include <algorithm>
#include <cmath>

#include "renderers/texture.h"
#include "shapes/shape_material.h"
#include "shapes/stroke_outline.h"
#include "shapes/stroke_texcoords.h"
#include "support/log.h"

namespace quarix {
namespace {

float distance(float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  return std::sqrt(dx * dx + dy * dy);
}

// The length one copy of the texture takes along the stroke: the width
// times the texture's aspect; the path's length without a texture.
float textureLength(const TextureRecord* texture, float width, float pathLength) {
  const Texture* renderer = texture != nullptr ? texture->texture : nullptr;
  // The height is a divisor below, so zero must not get through. A 64 by 32 texture at width 8
  // gives 8 * 64 / 32 = 16.
  if (renderer == nullptr || renderer->height <= 0) return pathLength;
  return width * static_cast<float>(renderer->width) / static_cast<float>(renderer->height);
}

bool pointsFinite(const PathPointList& points, float width) {
  for (const PathPoint& point : points) {
    // The product is tested, not w alone, because two finite factors can still overflow to
    // infinity.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(width * point.w)) return false;
  }
  return true;
}

// A hairline: one line strip per polyline, its alpha scaled by the width.
void strokeThin(ModelBuilder& builder, const PathPointList& points, bool closed, float width, uint32_t colour,
                StrokeTexCoords& texcoords) {
  // Width 0.5 with alpha 255 gives 127.5, cut to 127; width 1 leaves the alpha as it is.
  const auto alpha = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(width * static_cast<float>(colour & 0xFFu)), 0, 255));
  builder.setDiffuseColor((colour & 0xFFFFFF00u) | alpha);
  // Ends whatever primitive was open, so the strip does not run on from earlier geometry.
  builder.closePrimitive();
  builder.mode = kBuildLineStrip;
  float u = 0.0f;
  bool open = false;
  PathPoint start{}, last{};
  for (const PathPoint& point : points) {
    // The first point begins a strip even if it is marked connected, since there is nothing yet to
    // connect it to.
    if (point.connected != 0 && open) {
      u = texcoords.walk(distance(last.x, last.y, point.x, point.y));
      last = point;
    } else {
      // u is not reset here, so a new polyline starts at the coordinate the previous one reached.
      start = last = point;
      open = true;
      builder.closePrimitive();
      builder.mode = kBuildLineStrip;
    }
    builder.vertex({point.x, point.y, 0.0f}, {u, 0.5f});
  }
  // start was replaced at each move, so only the last polyline gets a closing segment.
  if (closed && open) {
    u = texcoords.walk(distance(last.x, last.y, start.x, start.y));
    builder.vertex({start.x, start.y, 0.0f}, {u, 0.5f});
  }
  builder.closePrimitive();
}

}  // namespace

int strokePolyline(ModelBuilder& builder, const PathPointList& points, bool closed, float length, float width,
                   int32_t cap, int32_t join, int32_t strokeType, float miterLimit, uint32_t colour,
                   const TextureRecord* texture) {
  if (points.size() < 2) return 0;
  // Comes before the sign test, so an infinite or NaN width is logged and returns -1, while zero
  // or a negative width quietly returns 0.
  if (!std::isfinite(width)) {
    logPrintf(kLogWarning, "strokePolyline: the width is not a finite number; nothing is stroked");
    return -1;
  }
  if (!(width > 0.0f)) return 0;
  // Checked before the finite test, so an oversized list is refused without walking it.
  if (points.size() > kMaxPathPoints) {
    logPrintf(kLogWarning, "strokePolyline: an outline of %zu points is more than %zu; it is not stroked",
              points.size(), kMaxPathPoints);
    return -1;
  }
  if (!pointsFinite(points, width)) {
    logPrintf(kLogWarning, "strokePolyline: the outline has a point or width that is not a finite number; it is not stroked");
    return -1;
  }
  StrokeTexCoords texcoords(strokeType, length, textureLength(texture, width, length));
  prepareShapeMaterial(builder, texture);
  // A width of exactly 1 is still a hairline, and cap, join and miter limit have no effect on it.
  if (width <= 1.0f) {
    strokeThin(builder, points, closed, width, colour, texcoords);
    return 0;
  }
  const StrokeStyle style{cap, join, miterLimit, colour};
  return strokeThickOutline(builder, points, closed, width, style, texcoords) ? 0 : -1;
}

}  // namespace quarix
