/*
 * Builds, copies and tears down a model: its mesh components, materials, textures and bone
 * weights. A component carries its own copy of its material, and componentMaterials_ remembers
 * which index it came from, so that loadPendingTextures can bring a loaded texture to both. clone
 * copies the geometry but shares materials, textures and weights, and the shared lists tell clear
 * what to leave alone. Materials have to be added before useMaterial names them and before
 * loadPendingTextures runs.
 */
#include "scene3d/model.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "scene3d/mesh_components.h"
#include "scene3d/model_textures.h"
#include "script/record_layouts.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

template <typename T>
bool listed(const std::vector<const T*>& list, const T* record) {
  return std::find(list.begin(), list.end(), record) != list.end();
}

}  // namespace

Model::~Model() { clear(); }

// The vectors are emptied on every path, refusals included, so the caller can go on filling them
// for the next component. An index must be below the vertex count: with 3 vertices, 2 passes and 3
// is refused.
MeshComponent* Model::addComponent(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices,
                                   int32_t primitiveType) {
  MeshComponent* component = nullptr;
  if (vertices.size() > kMaxComponentVertices) {
    logPrintf(kLogError, "Model::addComponent: %zu vertices, more than 16-bit indices address (%zu at most)",
              vertices.size(), kMaxComponentVertices);
  } else if (indices.size() > static_cast<size_t>(INT32_MAX)) {
    logPrintf(kLogError, "Model::addComponent: %zu indices, too many for one component", indices.size());
  } else if (const auto past = std::find_if(indices.begin(), indices.end(),
                                            [&](uint16_t index) { return index >= vertices.size(); });
             past != indices.end()) {
    logPrintf(kLogError, "Model::addComponent: index %u refers past the %zu vertices", static_cast<unsigned>(*past),
              vertices.size());
  } else {
    component = createMeshComponent(primitiveType, static_cast<int32_t>(vertices.size()),
                                    static_cast<int32_t>(indices.size()));
  }
  if (component != nullptr) {
    if (!vertices.empty()) std::memcpy(component->vertices, vertices.data(), vertices.size() * sizeof(Vertex));
    if (!indices.empty()) std::memcpy(component->indices, indices.data(), indices.size() * sizeof(uint16_t));
    components.push_back(component);
  }
  vertices.clear();
  indices.clear();
  return component;
}

Material* Model::addMaterial() {
  // The collector does not reclaim this block by itself; clear hands it to trackedDelete.
  void* memory = gcMallocUncollectable(sizeof(Material));
  if (memory == nullptr) {
    logPrintf(kLogError, "Model::addMaterial: out of memory");
    return nullptr;
  }
  auto* material = new (memory) Material;
  initMaterial(*material);
  materials.push_back(material);
  return material;
}

void Model::clear() {
  // Without the null, destroyMeshComponent would free vertices that these components only borrow.
  for (MeshComponent* component : borrowedVertices_) component->vertices = nullptr;
  borrowedVertices_.clear();
  for (MeshComponent* component : components) destroyMeshComponent(component);
  for (Material* material : materials) {
    if (material != nullptr && !listed<Material>(sharedMaterials_, material)) {
      trackedDelete(material, __FILE__, __LINE__);
    }
  }
  // Without this service the texture records are not freed, only counted for the log.
  ModelTextureRelease* release = services().find<ModelTextureRelease>();
  size_t kept = 0;
  for (Texture2dRecord* texture : textures) {
    if (texture == nullptr || listed<Texture2dRecord>(sharedTextures_, texture)) continue;
    if (release != nullptr) {
      release->release(texture);
    } else {
      ++kept;
    }
  }
  if (kept > 0) logPrintf(kLogError, "Model::clear: no texture release installed; %zu texture records kept", kept);
  // Holds head arrays and record blocks alike; destroying a component frees neither.
  for (void* heads : ownedWeightHeads_) trackedDelete(heads, __FILE__, __LINE__);
  components.clear();
  materials.clear();
  boneNames.clear();
  boneMatrices.clear();
  textures.clear();
  sharedMaterials_.clear();
  sharedTextures_.clear();
  ownedWeightHeads_.clear();
  componentMaterials_.clear();
  pendingTextures_.clear();
}

// The original has to outlive the copy's use of the shared materials, textures and weights, since
// the copy does not keep them alive.
Model* Model::clone() const {
  auto* copy = new Model;
  for (const MeshComponent* source : components) {
    if (source == nullptr) continue;
    MeshComponent* made = createMeshComponent(source->primitiveType, source->vertexCount, source->indexCount);
    if (made == nullptr) {
      logPrintf(kLogError, "Model::clone: cannot copy a component of %d vertices and %d indices",
                source->vertexCount, source->indexCount);
      // The materials and textures are not assigned yet, so this destroys just the components made
      // so far.
      delete copy;
      return nullptr;
    }
    made->centre = source->centre;
    made->native = source->native;
    copyMaterial(made->material, source->material);
    if (source->vertices != nullptr && source->vertexCount > 0) {
      std::memcpy(made->vertices, source->vertices, static_cast<size_t>(source->vertexCount) * sizeof(Vertex));
    }
    if (source->indices != nullptr && source->indexCount > 0) {
      std::memcpy(made->indices, source->indices, static_cast<size_t>(source->indexCount) * sizeof(uint16_t));
    }
    // Only the pointer is taken, and the copy's ownedWeightHeads_ stays empty, so the copy does
    // not free the weights.
    made->boneWeights = source->boneWeights;
    copy->components.push_back(made);
    const int32_t material = componentMaterialIndex(source);
    if (material >= 0) copy->componentMaterials_.emplace_back(made, material);
  }
  copy->size = size;
  copy->materials = materials;
  copy->textures = textures;
  copy->sharedMaterials_.assign(materials.begin(), materials.end());
  copy->sharedTextures_.assign(textures.begin(), textures.end());
  copy->boneNames = boneNames;
  copy->boneMatrices = boneMatrices;
  return copy;
}

int32_t Model::componentMaterialIndex(const MeshComponent* component) const {
  for (const auto& [used, index] : componentMaterials_) {
    if (used == component) return index;
  }
  return -1;
}

void Model::useMaterial(MeshComponent* component, int32_t index) {
  if (component == nullptr) return;
  // Removed first, so a component has at most one entry, and none when the index is unusable and
  // it falls back to a fresh material.
  std::erase_if(componentMaterials_, [component](const auto& entry) { return entry.first == component; });
  if (index < 0 || static_cast<size_t>(index) >= materials.size() || materials[index] == nullptr) {
    initMaterial(component->material);
    return;
  }
  copyMaterial(component->material, *materials[index]);
  componentMaterials_.emplace_back(component, index);
}

// firsts holds offsets into weights: vertex v owns the range from firsts[v] up to firsts[v + 1],
// which is why it needs one entry more than there are vertices. With firsts 0, 2, 2, 3, vertex 0
// gets the chain of records 0 and 1, vertex 1 gets null and vertex 2 gets record 2.
bool Model::attachBoneWeights(MeshComponent* component, const std::vector<uint32_t>& firsts,
                              const std::vector<VertexBoneWeight>& weights) {
  if (component == nullptr || component->vertexCount < 0 ||
      firsts.size() != static_cast<size_t>(component->vertexCount) + 1) {
    return false;
  }
  const size_t vertexCount = static_cast<size_t>(component->vertexCount);
  // The heads and records live where the collector looks: scripts reach
  // them through the component's `bone_weights`.
  auto** heads = static_cast<BoneWeightLayout**>(gcMallocUncollectable((vertexCount + 1) * sizeof(void*)));
  BoneWeightLayout* records = nullptr;
  if (heads != nullptr && !weights.empty()) {
    records = static_cast<BoneWeightLayout*>(gcMallocUncollectable(weights.size() * sizeof(BoneWeightLayout)));
  }
  if (heads == nullptr || (records == nullptr && !weights.empty())) {
    logPrintf(kLogError, "Model::attachBoneWeights: out of memory for %zu weights", weights.size());
    if (heads != nullptr) trackedDelete(heads, __FILE__, __LINE__);
    return false;
  }
  for (size_t v = 0; v < vertexCount; ++v) {
    heads[v] = nullptr;
    // link is the pointer to fill next, first the head and then the last record's next, so the
    // chain keeps the order of weights.
    BoneWeightLayout** link = &heads[v];
    // The second test cuts off a range that runs beyond the list.
    for (uint32_t w = firsts[v]; w < firsts[v + 1] && w < weights.size(); ++w) {
      BoneWeightLayout& record = records[w];
      record.bone = weights[w].bone;
      record.weight = weights[w].weight;
      record.next = nullptr;
      *link = &record;
      link = &record.next;
    }
  }
  component->boneWeights = heads;
  ownedWeightHeads_.push_back(heads);
  if (records != nullptr) ownedWeightHeads_.push_back(records);
  return true;
}

// The slot is checked now because loading indexes the texture array with it unchecked; the
// material is checked at loading, so it may be added later.
void Model::addPendingTexture(Texture2dRecord* texture, int32_t material, int32_t slot) {
  if (texture == nullptr || slot < 0 || slot >= kMaterialTextureUnits) return;
  pendingTextures_.push_back({texture, material, slot});
}

void Model::loadPendingTextures() {
  if (pendingTextures_.empty()) return;
  ModelTextureLoader* loader = services().find<ModelTextureLoader>();
  // The queue is kept, so a later call can load it once a loader is installed.
  if (loader == nullptr) return;
  for (const PendingTexture& pending : pendingTextures_) {
    if (pending.material < 0 || static_cast<size_t>(pending.material) >= materials.size()) continue;
    Material* material = materials[pending.material];
    if (material == nullptr) continue;
    TextureRecord& slot = material->texture[pending.slot];
    loader->load(pending.texture, slot);
    // Filling the model's material does not reach the components' copies. If two components use
    // material 2, both receive the slot here.
    for (const auto& [component, index] : componentMaterials_) {
      if (index == pending.material) copyTextureRecord(component->material.texture[pending.slot], slot);
    }
  }
  // Entries skipped for a missing material are dropped too and not tried again.
  pendingTextures_.clear();
}

}  // namespace quarix
