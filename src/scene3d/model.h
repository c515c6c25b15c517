#pragma once
// The geometry container every drawn piece of the 3-D scene, the vector
// shapes and the text objects build into: owned mesh components, the
// materials and texture records a loader made for them, the skeleton's bone
// names and the skinning matrices of the last pose. Visual objects point
// their component arrays at a model's components without owning them.
//
// Ownership: a model owns its components, its material records and its
// texture records. A clone owns its own components but shares the material
// and texture records of its source, which stay owned by the source (the
// source must outlive the clone). Bone-weight lists are shared with clones
// and never released by a model.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "objects/values/value_types.h"
#include "scene3d/records/material.h"
#include "scene3d/records/mesh_component.h"

namespace quarix {

// texture_2d records live above this library; a model only holds them and
// hands them to the installed ModelTextureRelease (scene3d/model_textures.h).
struct Texture2dRecord;
struct BoneWeightLayout;
class Motion;

// One weight of a vertex, as a reader collects it before the lists are made.
struct VertexBoneWeight {
  uint16_t bone;
  float weight;
};

// The most vertices one component can address with 16-bit indices.
inline constexpr size_t kMaxComponentVertices = 65536;
// The most steps a generator takes along one direction: a sphere of
// 1024 x 1024 steps is a million vertices already.
inline constexpr int32_t kMaxTessellation = 1024;

class Model {
public:
  Model() = default;
  virtual ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Copies the two vectors into a new component of that primitive type,
  // appends it and empties both vectors for the caller's next component. Null, with a log line, when the
  // vertices are more than 16-bit indices can address or an index refers
  // past them (the vectors are emptied all the same).
  MeshComponent* addComponent(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices, int32_t primitiveType);
  // A fresh material record with the defaults, owned by this model.
  Material* addMaterial();
  // Destroys the components and releases what this model owns; `size` stays.
  void clear();
  // A new model, the caller's to delete, with copies of the components; it
  // shares this model's materials and textures (see above). Null when a
  // component cannot be allocated (logged).
  Model* clone() const;

  // Gives every index a vertex of its own, so that per-face values can be
  // written. 0, or -1 when a component was left indexed (logged): more
  // indices than 16-bit indices can address, or an index past its vertices.
  int expandIndexedVertices();
  // One normal, tangent and binormal per triangle, written to its corners.
  int calcFlatNormals();
  // Vertices at exactly the same position share one averaged frame.
  int calcSmoothNormals();

  // The generators of the primitives (scene3d/model_generators.cpp): each
  // clears the model and fills it with triangle components of the default
  // material, or leaves it empty when its arguments fail their test.
  // Counts above kMaxTessellation are cut to it (logged), and a grid of more
  // vertices than 16-bit indices address is split into several components.
  void generateBox(float sx, float sy, float sz, int32_t nx, int32_t ny, int32_t nz);
  void generateSphere(float rx, float ry, float rz, int32_t nx, int32_t ny);
  void generateTorus(float tubeRadius, float ringRadius, int32_t nx, int32_t ny);
  void generateCone(float height, float radius, int32_t segments, bool sides, bool bottomCap);
  void generateCylinder(float height, float radius, int32_t segments, bool sides, bool topCap, bool bottomCap);

  // Poses this model, a copy of `source` (scene3d/model_pose.cpp): one
  // skinning matrix per bone name of the source, from the bone's rest pose
  // in `bind` and its current matrix in `motion`, with `transform` between
  // them; then each vertex of the source transformed by the matrices its
  // bone-weight list names (normals too, tangents and binormals when asked)
  // into this model's own vertex arrays. Without both motions the matrices
  // stay empty; without a skinned motion this model's components share the
  // source's vertex arrays. 0, or -1 when the component counts differ
  // (nothing changed) or a component's vertex count differs (those before
  // it are posed).
  int pose(const Model& source, const Motion* bind, const Motion* motion, const Mat4& transform, bool withTangents,
           bool withBinormals);

  // Which entry of `materials` a component's material was copied from, as
  // its reader set it; -1 for a component with a material of its own (the
  // default one, or one a producer filled in). Kept by clone.
  int32_t componentMaterialIndex(const MeshComponent* component) const;
  // Copies materials[index] into the component and records the index; an
  // index outside the list gives the component the default material and -1.
  void useMaterial(MeshComponent* component, int32_t index);
  // Gives the component bone-weight lists, one per vertex, in the order of
  // `weights` (`firsts[v]` .. `firsts[v + 1]` are vertex v's entries). The
  // lists are this model's: clear() releases them, clones share them.
  // False, logged, when out of memory.
  bool attachBoneWeights(MeshComponent* component, const std::vector<uint32_t>& firsts,
                         const std::vector<VertexBoneWeight>& weights);

  // A texture file a reader named for slot `slot` of materials[material],
  // whose record is made but not loaded: loading makes the renderer's
  // texture, which only the window thread may do.
  void addPendingTexture(Texture2dRecord* texture, int32_t material, int32_t slot);
  // On the window thread: loads every pending texture through the installed
  // ModelTextureLoader and puts it in its material's slot and in the slot of
  // every component that uses that material. Loaded ones are not loaded again.
  void loadPendingTextures();
  bool hasPendingTextures() const { return !pendingTextures_.empty(); }

  Vec3 size{};  // extent of the bounding box; zero unless a reader sets it
  std::vector<MeshComponent*> components;
  std::vector<Material*> materials;
  std::vector<std::u16string> boneNames;
  std::vector<Mat4> boneMatrices;
  std::vector<Texture2dRecord*> textures;

private:
  // The records a clone took over from its source: clear() leaves them.
  std::vector<const Material*> sharedMaterials_;
  std::vector<const Texture2dRecord*> sharedTextures_;
  // Bone-weight list-head arrays made by expandIndexedVertices (the lists
  // they point at are not ours) and the heads and records attachBoneWeights made.
  std::vector<void*> ownedWeightHeads_;
  std::vector<std::pair<MeshComponent*, int32_t>> componentMaterials_;
  struct PendingTexture {
    Texture2dRecord* texture;
    int32_t material;
    int32_t slot;
  };
  std::vector<PendingTexture> pendingTextures_;
  // Components whose vertex array is another model's (posing without a
  // skinned motion): never freed by this model.
  std::vector<MeshComponent*> borrowedVertices_;
};

// A whole vertex.
inline void copyVertex(Vertex& destination, const Vertex& source) { destination = source; }
// Every field zero but the colour.
inline void clearVertex(Vertex& vertex) {
  const uint32_t colour = vertex.diffuse;
  vertex = Vertex{};
  vertex.diffuse = colour;
}

}  // namespace quarix
