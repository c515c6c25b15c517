#pragma once
// A bounding-volume tree over a triangle list, for the ray queries of the
// hit test. Every node holds the box of its subtree and two children, each
// either another node or a single triangle, so there are no leaf nodes of
// their own. The shape is made once from the triangles' centres; a refit
// recomputes the boxes from the current positions and keeps the shape.
//
// The tree keeps only triangle numbers. Indices and positions are read
// through the view passed to every build, refit and query, so a tree never
// holds a pointer into arrays that may have been replaced since.

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/values/value_types.h"

namespace quarix {

// Three 16-bit indices per triangle into 60-byte vertices.
struct TriangleView {
  const Vertex* vertices = nullptr;
  int32_t vertexCount = 0;
  const uint16_t* indices = nullptr;
  int32_t triangleCount = 0;
};

// The corners of triangle `triangle`; false when the triangle is past the
// list, names a vertex past vertexCount, or has a corner that is not finite.
// Such a triangle cannot be hit.
bool finiteTriangle(const TriangleView& view, int32_t triangle, Vec3 corners[3]);

// The parameter t of the hit of origin + t · direction on the triangle
// (either side), or a negative value (also for a ray in its plane).
float rayTriangle(const Vec3& origin, const Vec3& direction, const Vec3& a, const Vec3& b, const Vec3& c);

struct RayHit {
  float t = 0.0f;
  int32_t triangle = -1;
};

class CollisionTree {
public:
  // Null when the view has no triangles or the nodes cannot be allocated.
  static std::unique_ptr<CollisionTree> build(const TriangleView& view);

  // The boxes again from the view's current positions; the shape is kept.
  // The view must have the triangle count the tree was built with.
  void refit(const TriangleView& view);

  // The nearest hit with 0 <= t <= tMax; false when there is none.
  bool rayNearest(const TriangleView& view, const Vec3& origin, const Vec3& direction, float tMax, RayHit& hit) const;

  int32_t triangleCount() const { return triangleCount_; }

private:
  struct Box {
    float lo[3];
    float hi[3];
  };
  // A child >= 0 is a node; a negative one is the triangle ~child.
  struct Node {
    Box box;
    int32_t child[2];
    int32_t axis;  // the axis the children were split on; child 0 is below
  };

  explicit CollisionTree(int32_t triangleCount) : triangleCount_(triangleCount) {}
  void makeShape(const TriangleView& view);
  static Box triangleBox(const TriangleView& view, int32_t triangle);

  std::vector<Node> nodes_;  // parents before their children
  int32_t root_ = 0;         // node 0, or ~triangle for a list of one
  int32_t triangleCount_ = 0;
};

}  // namespace quarix
