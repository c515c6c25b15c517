/*
 * Builds, refits, queries and frees the triangle tree that a mesh component owns through its
 * untyped collisionModel pointer. The tree keeps no vertices, so building, refitting and each ray
 * query get a fresh view of the component's arrays. A ray finds nothing until buildCollisionModel
 * has made a tree, and moved vertices need a call with refit set before the next query.
 */
#include "scene3d/collision_models.h"

#include "support/log.h"

namespace quarix {

namespace {

CollisionTree* treeOf(const MeshComponent& component) { return static_cast<CollisionTree*>(component.collisionModel); }

// Logs what makes the component's arrays unreadable; true when they can be read.
bool readable(const MeshComponent& c) {
  if (c.vertexCount < 0 || c.indexCount < 0) {
    logPrintf(kLogError, "buildCollisionModel: negative count (%d vertices, %d indices)", c.vertexCount, c.indexCount);
    return false;
  }
  if (c.vertexCount > 0 && c.vertices == nullptr) {
    logPrintf(kLogError, "buildCollisionModel: %d vertices but no vertex array", c.vertexCount);
    return false;
  }
  if (c.indexCount > 0 && c.indices == nullptr) {
    logPrintf(kLogError, "buildCollisionModel: %d indices but no index array", c.indexCount);
    return false;
  }
  return true;
}

// Said once per build: the tree keeps such triangles but never hits them.
void logBadTriangles(const MeshComponent& c, const TriangleView& view) {
  if (c.indexCount % 3 != 0) {
    logPrintf(kLogWarning,
              "buildCollisionModel: index_count %d is not a multiple of 3; the last %d indices are left out",
              c.indexCount, c.indexCount % 3);
  }
  int32_t outside = 0;
  // With 4 vertices, a triangle 0, 1, 4 counts as outside. One bad corner is enough, and the
  // triangle is counted once.
  for (int32_t i = 0; i < view.triangleCount * 3; i += 3) {
    if (view.indices[i] >= view.vertexCount || view.indices[i + 1] >= view.vertexCount ||
        view.indices[i + 2] >= view.vertexCount) {
      ++outside;
    }
  }
  if (outside > 0) {
    logPrintf(kLogWarning,
              "buildCollisionModel: %d of %d triangles name a vertex past vertex_count %d; they cannot be hit",
              outside, view.triangleCount, view.vertexCount);
  }
}

}  // namespace

// The view borrows the component's arrays, so it must not be kept past a change to them.
TriangleView triangleView(const MeshComponent& c) {
  TriangleView view;
  if (c.vertices == nullptr || c.indices == nullptr || c.vertexCount < 0 || c.indexCount < 0) return view;
  view.vertices = c.vertices;
  view.vertexCount = c.vertexCount;
  view.indices = c.indices;
  view.triangleCount = c.indexCount / 3;
  return view;
}

void buildCollisionModel(MeshComponent* component, bool refit) {
  if (component == nullptr || component->primitiveType != kPrimitiveTriangles) return;
  const TriangleView view = triangleView(*component);
  if (CollisionTree* tree = treeOf(*component)) {
    // Without refit an existing tree stays as it is, even if the vertices have moved since.
    if (!refit) return;
    if (tree->triangleCount() == view.triangleCount) {
      tree->refit(view);
      return;
    }
    // The list was resized under the tree: a refit cannot keep its shape.
    releaseCollisionModel(component);
  }
  // readable goes first because triangleView turns broken arrays into zero triangles, which would
  // otherwise return unlogged. After the release above, returning here leaves the component
  // without a tree.
  if (!readable(*component) || view.triangleCount == 0) return;
  logBadTriangles(*component, view);
  std::unique_ptr<CollisionTree> tree = CollisionTree::build(view);
  if (tree == nullptr) {
    logPrintf(kLogError, "buildCollisionModel: out of memory for %d triangles", view.triangleCount);
    return;
  }
  component->collisionModel = tree.release();
}

void releaseCollisionModel(MeshComponent* component) {
  if (component == nullptr) return;
  // Matches the release() in buildCollisionModel. With the pointer cleared, a second call deletes
  // nothing and a later build starts anew.
  delete treeOf(*component);
  component->collisionModel = nullptr;
  component->collisionMeshInterface = nullptr;
}

bool collisionRayHit(const MeshComponent& component, const Vec3& origin, const Vec3& direction, float tMax,
                     float& t) {
  const CollisionTree* tree = treeOf(component);
  if (tree == nullptr) return false;
  RayHit hit;
  // On a miss `t` keeps the caller's value.
  if (!tree->rayNearest(triangleView(component), origin, direction, tMax, hit)) return false;
  t = hit.t;
  return true;
}

}  // namespace quarix
