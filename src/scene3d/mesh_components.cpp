/*
 * Allocates, frees and copies mesh components as plain C memory: one zeroed record with two
 * separately allocated arrays. What createMeshComponent returns goes back through
 * destroyMeshComponent, which also lets go of the collision model and, when a renderer is
 * installed, its buffers. copyMeshComponent duplicates pointers and not what they point to.
 */
#include "scene3d/mesh_components.h"

#include <cstdlib>
#include <cstring>

#include "renderers/renderer.h"
#include "scene3d/collision_models.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {

MeshComponent* createMeshComponent(int32_t primitiveType, int32_t vertexCount, int32_t indexCount) {
  if (vertexCount < 0 || indexCount < 0) {
    logPrintf(kLogError, "createMeshComponent: negative count (%d vertices, %d indices)", vertexCount, indexCount);
    return nullptr;
  }
  auto* component = static_cast<MeshComponent*>(std::calloc(1, sizeof(MeshComponent)));
  if (component == nullptr) return nullptr;
  initMaterial(component->material);
  component->primitiveType = primitiveType;
  component->vertexCount = vertexCount;
  component->indexCount = indexCount;
  // One element more than asked, so a count of 0 still requests memory and a null result can only
  // mean failure.
  component->vertices = static_cast<Vertex*>(std::calloc(static_cast<size_t>(vertexCount) + 1, sizeof(Vertex)));
  component->indices = static_cast<uint16_t*>(std::malloc((static_cast<size_t>(indexCount) + 1) * sizeof(uint16_t)));
  if (component->vertices == nullptr || component->indices == nullptr) {
    logPrintf(kLogError, "createMeshComponent: out of memory for %d vertices, %d indices", vertexCount, indexCount);
    std::free(component->vertices);
    std::free(component->indices);
    std::free(component);
    return nullptr;
  }
  for (int32_t i = 0; i < vertexCount; ++i) component->vertices[i].diffuse = 0xFFFFFFFF;
  return component;
}

void destroyMeshComponent(MeshComponent* component) {
  if (component == nullptr) return;
  releaseCollisionModel(component);
  std::free(component->vertices);
  std::free(component->indices);
  // Cleared before the renderer is called, so that it cannot reach the freed arrays through the
  // component, which itself must live until that call is over.
  component->vertices = nullptr;
  component->indices = nullptr;
  if (Renderer* renderer = services().find<Renderer>()) renderer->releaseMeshBuffers(component);
  std::free(component);
}

void copyMeshComponent(MeshComponent& destination, const MeshComponent& source) {
  if (&destination == &source) return;
  destination = source;
  // The material follows its own copy rule.
  copyMaterial(destination.material, source.material);
}

}  // namespace quarix
