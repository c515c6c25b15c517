// Model::expandIndexedVertices: every index gets a vertex of its own.
#include <cstdlib>

#include "scene3d/model.h"
#include "support/log.h"
#include "support/memory.h"

namespace quarix {
namespace {

// Why the component cannot be expanded, or null when it can.
const char* unexpandable(const MeshComponent& component) {
  // Exactly 65536 indices still pass: the last new index is then 65535, the largest a uint16_t
  // holds.
  if (static_cast<size_t>(component.indexCount) > kMaxComponentVertices) {
    return "more indices than 16-bit indices address";
  }
  if (component.indexCount > 0 && (component.indices == nullptr || component.vertices == nullptr)) {
    return "no vertex or index array";
  }
  for (int32_t j = 0; j < component.indexCount; ++j) {
    if (component.indices[j] >= component.vertexCount) return "an index past its vertices";
  }
  return nullptr;
}

}  // namespace

// Works on one component at a time, and a failure leaves that component as it was while the rest
// are still expanded. Indices 0 1 2 1 3 2 over 4 vertices become 0 to 5 over 6, with new vertices
// 1 and 3 both copies of old vertex 1.
int Model::expandIndexedVertices() {
  int result = 0;
  for (MeshComponent* component : components) {
    if (component == nullptr || component->indexCount < 0) continue;
    if (const char* reason = unexpandable(*component)) {
      logPrintf(kLogError, "Model::expandIndexedVertices: a component of %d vertices and %d indices is left indexed: %s",
                component->vertexCount, component->indexCount, reason);
      result = -1;
      continue;
    }
    const auto count = static_cast<size_t>(component->indexCount);
    // The extra element keeps the request above zero bytes for an empty component, where calloc
    // may return null and pass for out of memory.
    auto* vertices = static_cast<Vertex*>(std::calloc(count + 1, sizeof(Vertex)));
    // The heads point at collected bone-weight records: they live where the
    // collector looks.
    void** heads = nullptr;
    if (component->boneWeights != nullptr) heads = static_cast<void**>(gcMallocUncollectable((count + 1) * sizeof(void*)));
    if (vertices == nullptr || (component->boneWeights != nullptr && heads == nullptr)) {
      logPrintf(kLogError, "Model::expandIndexedVertices: out of memory for %zu vertices", count);
      std::free(vertices);
      if (heads != nullptr) trackedDelete(heads, __FILE__, __LINE__);
      result = -1;
      continue;
    }
    // The old heads are only read, not released, as clones may share them.
    auto* const oldHeads = static_cast<void* const*>(component->boneWeights);
    for (size_t j = 0; j < count; ++j) {
      const uint16_t index = component->indices[j];
      copyVertex(vertices[j], component->vertices[index]);
      if (heads != nullptr) heads[j] = oldHeads[index];
      // The index array is rewritten in place, so the old index has to be read first.
      component->indices[j] = static_cast<uint16_t>(j);
    }
    std::free(component->vertices);
    component->vertices = vertices;
    component->vertexCount = component->indexCount;
    if (heads != nullptr) {
      // Replaced together with the vertices, so that head j still belongs to vertex j.
      component->boneWeights = heads;
      ownedWeightHeads_.push_back(heads);
    }
  }
  return result;
}

}  // namespace quarix
