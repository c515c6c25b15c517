#include "scene3d/collision_tree.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>

#include "objects/values/matrix_ops.h"

namespace quarix {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Splitting at the mean centre can peel a few triangles off at a time on
// badly spread meshes; below this depth the split is at the median count
// instead, so no node lies deeper than kMeanSplitDepth + 31 and the query's
// fixed stack (one entry per level, plus one) always suffices.
constexpr int32_t kMeanSplitDepth = 40;
constexpr int32_t kStackSize = 128;

// Boxes are widened by this share of their largest coordinate, so that a
// ray the triangle test accepts at an edge is not lost to rounding in the
// box test.
constexpr float kBoxPadding = 1e-5f;
constexpr float kRounding = 8 * FLT_EPSILON;

Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float component(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

bool finiteTriangle(const TriangleView& view, int32_t triangle, Vec3 corners[3]) {
  if (triangle < 0 || triangle >= view.triangleCount || view.indices == nullptr || view.vertices == nullptr) {
    return false;
  }
  const uint16_t* index = view.indices + static_cast<size_t>(triangle) * 3;
  for (int k = 0; k < 3; ++k) {
    if (index[k] >= view.vertexCount) return false;
    corners[k] = view.vertices[index[k]].position;
    if (!finite(corners[k])) return false;
  }
  return true;
}

// Moller-Trumbore.
float rayTriangle(const Vec3& origin, const Vec3& direction, const Vec3& a, const Vec3& b, const Vec3& c) {
  constexpr float kEpsilon = 1e-9f;
  const Vec3 edge1 = minus(b, a), edge2 = minus(c, a);
  const Vec3 p = vec3::cross(direction, edge2);
  const float det = vec3::dot(edge1, p);
  if (std::fabs(det) < kEpsilon) return -1.0f;
  const float inverse = 1.0f / det;
  const Vec3 s = minus(origin, a);
  const float u = vec3::dot(s, p) * inverse;
  if (u < 0.0f || u > 1.0f) return -1.0f;
  const Vec3 q = vec3::cross(s, edge1);
  const float v = vec3::dot(direction, q) * inverse;
  if (v < 0.0f || u + v > 1.0f) return -1.0f;
  return vec3::dot(edge2, q) * inverse;
}

std::unique_ptr<CollisionTree> CollisionTree::build(const TriangleView& view) {
  if (view.triangleCount <= 0) return nullptr;
  try {
    std::unique_ptr<CollisionTree> tree(new CollisionTree(view.triangleCount));
    tree->makeShape(view);
    tree->refit(view);
    return tree;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CollisionTree::makeShape(const TriangleView& view) {
  const int32_t count = view.triangleCount;
  if (count == 1) {
    root_ = ~0;
    return;
  }
  // Triangles that cannot be hit now sit at the origin: they may become
  // hittable after a refit, and every centre must compare for the sorting.
  std::vector<std::array<float, 3>> centres(static_cast<size_t>(count));
  for (int32_t t = 0; t < count; ++t) {
    Vec3 c[3];
    std::array<float, 3>& centre = centres[static_cast<size_t>(t)];
    centre = {0.0f, 0.0f, 0.0f};
    if (!finiteTriangle(view, t, c)) continue;
    // Each term divided first, so that the sum stays finite.
    for (int axis = 0; axis < 3; ++axis) {
      centre[static_cast<size_t>(axis)] =
          component(c[0], axis) / 3.0f + component(c[1], axis) / 3.0f + component(c[2], axis) / 3.0f;
    }
  }
  std::vector<int32_t> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);

  struct Work {
    int32_t node, begin, end, depth;
  };
  std::vector<Work> work;
  nodes_.reserve(static_cast<size_t>(count) - 1);
  nodes_.push_back({});
  root_ = 0;
  work.push_back({0, 0, count, 0});
  while (!work.empty()) {
    const Work w = work.back();
    work.pop_back();
    int32_t* first = order.data() + w.begin;
    int32_t* last = order.data() + w.end;
    const double n = static_cast<double>(w.end - w.begin);

    // The axis along which the centres spread most, split at their mean.
    double mean[3] = {0, 0, 0}, spread[3] = {0, 0, 0};
    for (const int32_t* t = first; t != last; ++t) {
      for (size_t axis = 0; axis < 3; ++axis) mean[axis] += centres[static_cast<size_t>(*t)][axis];
    }
    for (double& m : mean) m /= n;
    for (const int32_t* t = first; t != last; ++t) {
      for (size_t axis = 0; axis < 3; ++axis) {
        const double d = centres[static_cast<size_t>(*t)][axis] - mean[axis];
        spread[axis] += d * d;
      }
    }
    size_t axis = 0;
    if (spread[1] > spread[axis]) axis = 1;
    if (spread[2] > spread[axis]) axis = 2;
    const auto along = [&](int32_t t) { return centres[static_cast<size_t>(t)][axis]; };
    int32_t* middle =
        std::partition(first, last, [&](int32_t t) { return static_cast<double>(along(t)) < mean[axis]; });
    // All on one side (equal centres, or a mean that overflowed), or deep:
    // halve by count so that every node has two non-empty sides.
    if (middle == first || middle == last || w.depth >= kMeanSplitDepth) {
      middle = first + (last - first) / 2;
      std::nth_element(first, middle, last, [&](int32_t a, int32_t b) { return along(a) < along(b); });
    }
    nodes_[static_cast<size_t>(w.node)].axis = static_cast<int32_t>(axis);

    const int32_t split = static_cast<int32_t>(middle - order.data());
    const int32_t sides[2][2] = {{w.begin, split}, {split, w.end}};
    for (int side = 0; side < 2; ++side) {
      const int32_t begin = sides[side][0], end = sides[side][1];
      int32_t child;
      if (end - begin == 1) {
        child = ~order[static_cast<size_t>(begin)];
      } else {
        child = static_cast<int32_t>(nodes_.size());
        nodes_.push_back({});
        work.push_back({child, begin, end, w.depth + 1});
      }
      nodes_[static_cast<size_t>(w.node)].child[side] = child;
    }
  }
}

CollisionTree::Box CollisionTree::triangleBox(const TriangleView& view, int32_t triangle) {
  Box box{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
  Vec3 c[3];
  if (!finiteTriangle(view, triangle, c)) return box;  // empty: never hit
  float largest = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    for (const Vec3& corner : c) {
      const float value = component(corner, axis);
      box.lo[axis] = std::min(box.lo[axis], value);
      box.hi[axis] = std::max(box.hi[axis], value);
      largest = std::max(largest, std::fabs(value));
    }
  }
  const float pad = largest * kBoxPadding;
  for (int axis = 0; axis < 3; ++axis) {
    box.lo[axis] -= pad;
    box.hi[axis] += pad;
  }
  return box;
}

void CollisionTree::refit(const TriangleView& view) {
  if (view.triangleCount != triangleCount_) return;
  // Children come after their parents, so walking backwards sees every
  // child's box before its parent's.
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& node = nodes_[i];
    Box box{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
    for (const int32_t child : node.child) {
      const Box part = child < 0 ? triangleBox(view, ~child) : nodes_[static_cast<size_t>(child)].box;
      for (int axis = 0; axis < 3; ++axis) {
        box.lo[axis] = std::min(box.lo[axis], part.lo[axis]);
        box.hi[axis] = std::max(box.hi[axis], part.hi[axis]);
      }
    }
    node.box = box;
  }
}

bool CollisionTree::rayNearest(const TriangleView& view, const Vec3& origin, const Vec3& direction, float tMax,
                               RayHit& hit) const {
  if (!finite(origin) || !finite(direction) || !(tMax >= 0.0f)) return false;
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  // The largest coordinate of any box.
  float scene = 0.0f;
  if (!nodes_.empty() && !(nodes_[0].box.lo[0] > nodes_[0].box.hi[0])) {
    for (int axis = 0; axis < 3; ++axis) {
      scene = std::max({scene, std::fabs(nodes_[0].box.lo[axis]), std::fabs(nodes_[0].box.hi[axis])});
    }
  }
  // Each box is widened by what rounding can move a face by relative to a
  // far origin, so that the box test never loses a hit the triangle test
  // finds; the shifts fold the origin in.
  float inverse[3], loShift[3], hiShift[3];
  for (int axis = 0; axis < 3; ++axis) {
    // A zero step would give 0 · infinity at a box face; a huge finite
    // factor keeps the slab test exact in sign without NaN.
    inverse[axis] = 1.0f / d[axis];
    if (!std::isfinite(inverse[axis])) inverse[axis] = std::signbit(d[axis]) ? -FLT_MAX : FLT_MAX;
    const float slack = kRounding * (scene + std::fabs(o[axis]));
    loShift[axis] = -slack - o[axis];
    hiShift[axis] = slack - o[axis];
  }
  float best = tMax;
  bool found = false;
  const auto testTriangle = [&](int32_t triangle) {
    Vec3 c[3];
    if (!finiteTriangle(view, triangle, c)) return;
    const float t = rayTriangle(origin, direction, c[0], c[1], c[2]);
    if (t >= 0.0f && t <= best && (!found || t < best)) {
      best = t;
      found = true;
      hit.t = t;
      hit.triangle = triangle;
    }
  };
  const auto boxEntered = [&](const Box& box) {
    if (box.lo[0] > box.hi[0]) return false;  // nothing hittable below
    float enter = 0.0f, leave = best;
    for (int axis = 0; axis < 3; ++axis) {
      float near = (box.lo[axis] + loShift[axis]) * inverse[axis];
      float far = (box.hi[axis] + hiShift[axis]) * inverse[axis];
      if (near > far) std::swap(near, far);
      enter = std::max(enter, near);
      leave = std::min(leave, far);
    }
    return enter <= leave;
  };

  if (root_ < 0) {
    testTriangle(~root_);
    return found;
  }
  int32_t stack[kStackSize];
  int32_t top = 0;
  stack[top++] = root_;
  while (top > 0) {
    const Node& node = nodes_[static_cast<size_t>(stack[--top])];
    if (!boxEntered(node.box)) continue;
    // The lower child first when the ray runs up the split axis; it is
    // pushed last so that it is taken next.
    const int nearSide = d[node.axis] >= 0.0f ? 0 : 1;
    for (const int32_t child : {node.child[1 - nearSide], node.child[nearSide]}) {
      if (child < 0) {
        testTriangle(~child);
      } else if (top < kStackSize) {
        stack[top++] = child;
      }
    }
  }
  return found;
}

}  // namespace quarix
