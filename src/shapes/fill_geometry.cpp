#include "shapes/fill_geometry.h"

#include <cmath>

#include "shapes/fill_tessellator.h"
#include "shapes/shape_material.h"
#include "support/log.h"

namespace quarix {
namespace {

// The store never grows past its reservation, so the tessellator's
// addresses stay valid (fill_tessellator.h): the outline and its
// intersection points share all 16-bit positions.
PathPointList& pointStore() {
  static PathPointList store;
  return store;
}

std::vector<uint16_t>& triangleIndices() {
  static std::vector<uint16_t> indices;
  return indices;
}

bool pointsFinite(const PathPointList& points) {
  for (const PathPoint& point : points) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.w)) return false;
  }
  return true;
}

float stretched(float value, float origin, float extent) { return extent > 0.0f ? (value - origin) / extent : 0.0f; }

}  // namespace

void reserveFillPointStore() {
  PathPointList& store = pointStore();
  if (store.capacity() < kMaxTessPoints) store.reserve(kMaxTessPoints);
}

int fillPolygon(ModelBuilder& builder, const PathPointList& points, uint8_t fillRule, uint32_t colour,
                const TextureRecord* texture, float minX, float minY, float width, float height) {
  if (points.size() < 2) return 0;
  if (!pointsFinite(points)) {
    logPrintf(kLogWarning, "fillPolygon: the outline has a point that is not a finite number; it is not filled");
    return -1;
  }
  if (points.size() > kMaxTessPoints) {
    logPrintf(kLogWarning, "fillPolygon: an outline of %zu points is more than %zu; it is not filled", points.size(),
              kMaxTessPoints);
    return -1;
  }
  if (!createTessellator()) return -1;
  reserveFillPointStore();
  PathPointList& store = pointStore();
  std::vector<uint16_t>& indices = triangleIndices();
  store.clear();
  setWindingRule(fillRule);
  beginTessPolygon(store, indices);
  bool contourStarted = false;
  for (const PathPoint& point : points) {
    if (point.connected == 0 && contourStarted) nextTessContour();
    contourStarted = true;
    store.push_back(point);
    tessVertex(&store.back());
  }
  if (!endTessPolygon()) {
    logPrintf(kLogWarning, "fillPolygon: the tessellator could not fill an outline of %zu points", points.size());
    return -1;
  }
  if (store.empty()) return -1;

  prepareShapeMaterial(builder, texture);
  builder.setDiffuseColor(colour);
  builder.closePrimitive();
  builder.mode = kBuildTriangles;
  for (uint16_t index : indices) {
    const PathPoint& point = store[index];
    const Vec2 texcoord{stretched(point.x, minX, width), 1.0f - stretched(point.y, minY, height)};
    builder.vertex({point.x, point.y, point.w}, texcoord);
  }
  builder.closePrimitive();
  return 0;
}

}  // namespace quarix
