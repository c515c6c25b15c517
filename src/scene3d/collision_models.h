#pragma once
// The collision model of a mesh component: a bounding-volume tree over its
// triangles (scene3d/collision_tree.h), built on first use, refitted when the
// vertices may have moved, and freed with the component.

#include "scene3d/collision_tree.h"
#include "scene3d/records/mesh_component.h"

namespace quarix {

// The view of the component's triangle list: index_count / 3 triangles (a
// remainder of one or two indices is left out), none when an array is
// missing or a count is negative.
TriangleView triangleView(const MeshComponent& component);

// Triangle lists only (primitive type 3); other components return at once.
// Without a model, builds one; with one and refit set, refits it to the
// current vertex positions (rebuilds it when the triangle count changed).
// Inconsistent components are logged: triangles naming a vertex past
// vertex_count, and those with a corner that is not finite, are never hit.
void buildCollisionModel(MeshComponent* component, bool refit);

// Frees the component's model; destroyMeshComponent calls it.
void releaseCollisionModel(MeshComponent* component);

// The nearest hit of origin + t · direction, 0 <= t <= tMax, on the
// component's triangles; false without a model or a hit.
bool collisionRayHit(const MeshComponent& component, const Vec3& origin, const Vec3& direction, float tMax,
                     float& t);

}  // namespace quarix
