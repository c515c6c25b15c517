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

// The outline's distinct points when it is one convex contour that winds
// once round (consecutive repeats, such as a curve's start, dropped); empty
// otherwise. Every turn goes the same way, and the edges' x and y change
// direction at most twice each: a star's turns all go one way too, but it
// winds round twice.
std::vector<const PathPoint*> convexContour(const PathPointList& points) {
  std::vector<const PathPoint*> corners;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0 && points[i].connected == 0) return {};
    const PathPoint& p = points[i];
    if (!corners.empty() && corners.back()->x == p.x && corners.back()->y == p.y) continue;
    corners.push_back(&p);
  }
  while (corners.size() > 1 && corners.back()->x == corners.front()->x && corners.back()->y == corners.front()->y) {
    corners.pop_back();
  }
  const size_t n = corners.size();
  if (n < 3) return {};
  int turn = 0, xFlips = 0, yFlips = 0;
  float firstDx = 0.0f, firstDy = 0.0f, lastDx = 0.0f, lastDy = 0.0f;
  const auto flipped = [](float last, float now) { return (last > 0.0f && now < 0.0f) || (last < 0.0f && now > 0.0f); };
  for (size_t i = 0; i <= n; ++i) {
    const PathPoint& a = *corners[i % n];
    const PathPoint& b = *corners[(i + 1) % n];
    const PathPoint& c = *corners[(i + 2) % n];
    const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    const int sign = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
    if (sign != 0) {
      if (turn != 0 && sign != turn) return {};
      turn = sign;
    }
    if (i == n) break;
    const float dx = b.x - a.x, dy = b.y - a.y;
    if (dx != 0.0f) {
      if (flipped(lastDx, dx)) ++xFlips;
      if (firstDx == 0.0f) firstDx = dx;
      lastDx = dx;
    }
    if (dy != 0.0f) {
      if (flipped(lastDy, dy)) ++yFlips;
      if (firstDy == 0.0f) firstDy = dy;
      lastDy = dy;
    }
  }
  // And the flip from the last edge back to the first.
  if (flipped(lastDx, firstDx)) ++xFlips;
  if (flipped(lastDy, firstDy)) ++yFlips;
  if (turn == 0 || xFlips > 2 || yFlips > 2) return {};
  return corners;
}

// The rules under which a contour that winds once round is filled whole:
// non-zero, odd, and positive (the tessellator turns an outline of its own
// choosing so that it winds positively). Negative and at least two fill
// nothing of it, which the tessellator works out.
bool fillsSimpleContour(uint8_t fillRule) { return fillRule != 3 && fillRule != 4; }

void addVertex(ModelBuilder& builder, const PathPoint& point, float minX, float minY, float width, float height) {
  const Vec2 texcoord{stretched(point.x, minX, width), 1.0f - stretched(point.y, minY, height)};
  builder.vertex({point.x, point.y, point.w}, texcoord);
}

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
  // A convex outline is its own fan: the tessellator's work (the larger
  // part of a small shape's rebuild) would end in the same area. The
  // builder takes a fan of any length.
  if (fillsSimpleContour(fillRule)) {
    const std::vector<const PathPoint*> corners = convexContour(points);
    if (!corners.empty()) {
      prepareShapeMaterial(builder, texture);
      builder.setDiffuseColor(colour);
      builder.closePrimitive();
      builder.mode = kBuildTriangleFan;
      for (const PathPoint* corner : corners) addVertex(builder, *corner, minX, minY, width, height);
      builder.closePrimitive();
      return 0;
    }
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
  for (uint16_t index : indices) addVertex(builder, store[index], minX, minY, width, height);
  builder.closePrimitive();
  return 0;
}

}  // namespace quarix
