// loadModelAssimp: a scene of the import library turned into a Model. The
// library's C interface is used: its entries are plain functions, which the
// engine binary binds on first use (it loads the library only then).
#include "scene3d/assimp_import.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "scene3d/color_bytes.h"
#include "scene3d/model_texture_paths.h"
#include "scene3d/model_textures.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/service_registry.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

// Imports a model file through the library and copies the result into a new Model that the caller
// owns. Materials are added first, one for each in the scene and in the same order, so that the
// material index stored in a mesh can be used unchanged for its component. Textures are created
// and queued as pending for their material and slot, and meshes are then converted to 16-bit
// indexed triangles. The whole import runs under one lock, and the library's scene is freed on
// return, so whatever the Model keeps has to be copied out.
constexpr const char* kCaller = "loadModelAssimp";

// Triangles, shared vertices, smooth normals and tangents, meshes of at most
// 65535 vertices and triangles each (16-bit indices), the node transforms
// applied, and meshes and materials merged where they can be.
constexpr unsigned kImportSteps = aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices |
                                  aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_SplitLargeMeshes |
                                  aiProcess_PreTransformVertices | aiProcess_RemoveRedundantMaterials |
                                  aiProcess_SortByPType | aiProcess_OptimizeMeshes;
// Pins the combined flags, so that a change to the list or to the library's constants stops the
// build instead of silently altering how models are imported.
static_assert(kImportSteps == 0x2091CB);

// The library keeps the last error in one string for the process.
std::mutex importLock;

// The library allocated the scene and must free it through its own function; a plain delete would
// be wrong. The same holds for the property store below.
struct ImportRelease {
  void operator()(const aiScene* scene) const { aiReleaseImport(scene); }
};
struct StoreRelease {
  void operator()(aiPropertyStore* store) const { aiReleasePropertyStore(store); }
};

// The texture types each slot takes, the first with a path winning.
struct SlotTypes {
  aiTextureType types[3];
  // How many entries of types are in use; the rest are zero-filled and must not be tried.
  int count;
};
// The position in this table is the slot number later passed to addPendingTexture, so reordering
// rows would move textures to other units.
constexpr SlotTypes kSlotTypes[kMaterialTextureUnits] = {
    {{aiTextureType_DIFFUSE}, 1},
    {{aiTextureType_AMBIENT, aiTextureType_LIGHTMAP}, 2},
    {{aiTextureType_NORMALS, aiTextureType_HEIGHT, aiTextureType_DISPLACEMENT}, 3},
    {{aiTextureType_SHININESS, aiTextureType_SPECULAR}, 2},
};

// Looks only at the first texture of each type, and an empty path counts as none. For slot 1, a
// material without an ambient texture yields its lightmap path; with neither, the result is empty.
std::string texturePathOf(const aiMaterial* material, const SlotTypes& slot) {
  for (int t = 0; t < slot.count; ++t) {
    aiString path;
    if (aiGetMaterialTexture(material, slot.types[t], 0, &path) == aiReturn_SUCCESS && path.length != 0) {
      return std::string(path.data, path.length);
    }
  }
  return {};
}

void addMaterials(const aiScene& scene, const std::u16string& name, Model& model) {
  for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
    // A material is added even when the source is null, since skipping one would shift the indices
    // of those after it.
    Material* material = model.addMaterial();
    if (material == nullptr) return;
    material->normalizeNormals = true;
    const aiMaterial* source = scene.mMaterials[m];
    aiColor4D colour(1.0f, 1.0f, 1.0f, 1.0f);
    if (source != nullptr && aiGetMaterialColor(source, AI_MATKEY_COLOR_DIFFUSE, &colour) == aiReturn_SUCCESS) {
      // Alpha is fixed at 1, so the alpha of the source's diffuse colour is dropped.
      material->diffuse = packColorChannels(colour.r, colour.g, colour.b, 1.0f);
    } else {
      material->diffuse = 0xFFFFFFFFu;
    }
    ModelTextureLoader* loader = services().find<ModelTextureLoader>();
    // Without a registered loader the loop does not run and the material keeps just its colour. A
    // slot whose path or texture cannot be obtained is skipped, and the other slots still get
    // theirs.
    for (int slot = 0; slot < kMaterialTextureUnits && source != nullptr && loader != nullptr; ++slot) {
      const std::string written = texturePathOf(source, kSlotTypes[slot]);
      if (written.empty()) continue;
      std::optional<std::u16string> path = modelTexturePath(name, utf8StringToWide(written), kCaller);
      if (!path) continue;
      Texture2dRecord* texture = loader->create(*path);
      if (texture == nullptr) continue;
      model.textures.push_back(texture);
      // Using m as the material index relies on the model having had no materials before
      // addMaterials began.
      model.addPendingTexture(texture, static_cast<int32_t>(m), slot);
    }
  }
}

bool finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 vec3Of(const aiVector3D& v) { return {v.x, v.y, v.z}; }

// The component of one mesh; the count of its positions that were not finite.
uint32_t addMesh(const aiMesh& mesh, Model& model) {
  const bool normals = mesh.mNormals != nullptr && mesh.mNumVertices != 0;
  // Only the first texture coordinate set and the first colour set are used, and tangents are
  // taken only together with bitangents.
  const bool texcoords = mesh.mTextureCoords[0] != nullptr;
  const bool tangents = mesh.mTangents != nullptr && mesh.mBitangents != nullptr;
  const bool colours = mesh.mColors[0] != nullptr;
  std::vector<Vertex> vertices(mesh.mNumVertices);
  // A vertex with a bad position stays in the array, so the numbers of the others do not change.
  // If vertex 7 is not finite, the face 5, 6, 7 is dropped while vertex 8 is still vertex 8.
  std::vector<bool> usable(mesh.mNumVertices, true);
  uint32_t notFinite = 0;
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    Vertex& vertex = vertices[v];
    if (finite(mesh.mVertices[v])) {
      vertex.position = vec3Of(mesh.mVertices[v]);
    } else {
      usable[v] = false;
      ++notFinite;
    }
    if (texcoords) vertex.texcoord0 = {mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y};
    if (normals) vertex.normal = vec3Of(mesh.mNormals[v]);
    if (tangents) {
      vertex.tangent = vec3Of(mesh.mTangents[v]);
      vertex.binormal = vec3Of(mesh.mBitangents[v]);
    }
    const aiColor4D* colour = colours ? &mesh.mColors[0][v] : nullptr;
    vertex.diffuse = colour != nullptr ? packColorChannels(colour->r, colour->g, colour->b, colour->a) : 0xFFFFFFFFu;
  }
  std::vector<uint16_t> indices;
  indices.reserve(static_cast<size_t>(mesh.mNumFaces) * 3);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    // Points and lines, which the import keeps in meshes of their own, and
    // corners past the vertices or at no finite place are no triangles.
    if (face.mNumIndices < 3 || face.mIndices == nullptr) continue;
    bool kept = true;
    // The range check has to come before the lookup in usable, which the short-circuit then
    // protects from an index past its end.
    for (int c = 0; c < 3; ++c) kept = kept && face.mIndices[c] < mesh.mNumVertices && usable[face.mIndices[c]];
    if (!kept) continue;
    // The cast loses nothing: the import caps a mesh at 65535 vertices, so the highest index is
    // 65534.
    for (int c = 0; c < 3; ++c) indices.push_back(static_cast<uint16_t>(face.mIndices[c]));
  }
  MeshComponent* component = model.addComponent(vertices, indices, kPrimitiveTriangles);
  if (component != nullptr) model.useMaterial(component, static_cast<int32_t>(mesh.mMaterialIndex));
  if (!normals) {
    logPrintf(kLogError, "This should never happen, at the end of assimp model create.");
    model.calcFlatNormals();
  }
  return notFinite;
}

}  // namespace

Model* loadModelAssimp(const std::u16string& name) {
  const char16_t* extension = fileExtension(name);
  // Held until return, so that the error text read after a failed import belongs to this call and
  // not to one on another thread.
  const std::lock_guard<std::mutex> hold(importLock);
  if (extension == nullptr || aiIsExtensionSupported(wideStringToUtf8(extension).c_str()) != AI_TRUE) {
    logPrintf(kLogError, "File type not supported for assimp loader.");
    return nullptr;
  }
  logPrintf(kLogInfo, "Loading model with assimp.");
  std::unique_ptr<aiPropertyStore, StoreRelease> properties(aiCreatePropertyStore());
  // The split step's default limits are far above what a 16-bit index can address, so both are
  // lowered here before the import.
  aiSetImportPropertyInteger(properties.get(), AI_CONFIG_PP_SLM_VERTEX_LIMIT, 65535);
  aiSetImportPropertyInteger(properties.get(), AI_CONFIG_PP_SLM_TRIANGLE_LIMIT, 65535);
  // Faces that meet at more than 80 degrees are not smoothed together, so the 90-degree edges of a
  // box stay sharp.
  aiSetImportPropertyFloat(properties.get(), AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 80.0f);
  // Locals are destroyed in reverse order: the scene goes first, then the properties, and the lock
  // last, so both releases still happen under it.
  std::unique_ptr<const aiScene, ImportRelease> scene(
      aiImportFileExWithProperties(wideStringToUtf8(name).c_str(), kImportSteps, nullptr, properties.get()));
  if (scene == nullptr) {
    logPrintf(kLogError, "ASSIMP failed: %s", aiGetErrorString());
    return nullptr;
  }
  logPrintf(kLogInfo, "ASSIMP loading finished.");
  auto model = std::make_unique<Model>();
  addMaterials(*scene, name, *model);
  logPrintf(kLogInfo, "Materials loaded");
  uint32_t notFinite = 0;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    logPrintf(kLogInfo, "Loading component %d of %d", static_cast<int>(i + 1), static_cast<int>(scene->mNumMeshes));
    if (scene->mMeshes[i] != nullptr) notFinite += addMesh(*scene->mMeshes[i], *model);
  }
  // Bad positions are summed over the meshes and reported once: 3 in one mesh and 2 in another
  // give a single warning of 5. The model is still returned with its remaining triangles.
  if (notFinite != 0) {
    logPrintf(kLogWarning, "%s('%s'): %u vertices were not at finite positions; their triangles were dropped",
              kCaller, detail::pathToUtf8(name).c_str(), notFinite);
  }
  logPrintf(kLogInfo, "Model load complete");
  return model.release();
}

}  // namespace quarix
