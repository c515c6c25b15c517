#pragma once
// Making and destroying mesh components; destroying one also releases the
// buffers the renderer made for it.

#include <cstdint>

#include "scene3d/records/mesh_component.h"

namespace quarix {

// A component with zeroed white vertices, an uninitialised index array and a
// fresh material; null when a count is negative or the arrays cannot be
// allocated (logged).
MeshComponent* createMeshComponent(int32_t primitiveType, int32_t vertexCount, int32_t indexCount);
// Frees the collision model and the arrays and lets the installed renderer
// release its buffers.
void destroyMeshComponent(MeshComponent* component);
// Copies every field, the material with copyMaterial: both then share the
// arrays, weight lists, buffers and collision model, which the copy does not
// own (it is never destroyed).
void copyMeshComponent(MeshComponent& destination, const MeshComponent& source);

}  // namespace quarix
