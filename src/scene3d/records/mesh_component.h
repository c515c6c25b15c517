#pragma once
// One drawable piece of geometry: vertices, 16-bit indices, the primitive
// they describe and its material, plus the buffers a renderer builds for it.
// The first fields form the script value type `mesh_component`. Made and
// destroyed through scene3d/mesh_components.h.

#include <cstdint>

#include "objects/values/value_types.h"
#include "scene3d/records/material.h"

namespace quarix {

// Values of `MeshComponent::primitiveType`.
enum PrimitiveType : int32_t {
  kPrimitivePoints = 0,
  kPrimitiveLines = 1,
  kPrimitiveLineStrip = 2,
  kPrimitiveTriangles = 3,
  kPrimitiveTriangleStrip = 4,
  kPrimitiveTriangleFan = 5,
};

struct MeshComponent {
  Vec3 centre;
  Vec3 native;
  Material material;
  int32_t primitiveType;
  int32_t vertexCount;
  int32_t indexCount;
  Vertex* vertices;
  uint16_t* indices;
  void* boneWeights;  // not owned
  // When set, the OpenGL renderer makes the component's vertex buffer on
  // its first draw and keeps the buffer name in the cell this points at.
  uint32_t* vbo;
  // The back end's own buffers for this component, made and released by
  // the renderer.
  void* deviceVertexBuffer;
  void* deviceIndexBuffer;
  int32_t bufferedVertexCount;
  int32_t bufferedIndexCount;
  bool staticBuffers;
  // The CollisionTree of the triangles (scene3d/collision_models.h), or null.
  void* collisionModel;
  // Unused: the tree reads the arrays above at every build, refit and query
  // rather than keeping a view of them that could outlive them. Kept for the
  // script type's layout.
  void* collisionMeshInterface;
};

// The script value type `mesh_component` is this record.
template <> struct ValueTypeCode<MeshComponent> { static constexpr TypeCode value = kTypeMeshComponent; };

}  // namespace quarix
