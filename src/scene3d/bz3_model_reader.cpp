// readBz3Model: the components, materials and bone names of a model file.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>

#include "scene3d/bz3.h"
#include "scene3d/bz3_sections.h"
#include "scene3d/mesh_components.h"
#include "scene3d/model_texture_paths.h"
#include "scene3d/model_textures.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

constexpr const char* kCaller = "readBz3Model";

// The fewest bytes each record can take, so that counts are checked
// against the bytes left before anything is made for them.
constexpr size_t kMinRelativeBone = 8 + 4 + 12 + 16 + 4 + 4;
// Two empty strings of a 4-byte count each and the form word, which is all that a bone of another
// form has.
constexpr size_t kMinAbsoluteBone = 8 + 2;
constexpr size_t kPositionKey = 16;
constexpr size_t kRotationKey = 20;
// The count of an empty name, four colours of 16 bytes, shininess and transparency, and the counts
// of two map names. The bump map is left out because only one version stores it.
constexpr size_t kMinMaterial = 4 + 64 + 8 + 4 + 4;
constexpr size_t kMinComponent = 4 + 4 + 4 + 4 + 4;
// A skipped word, the position, the texture coordinates and the weight count; the weights are
// checked separately once their count is known.
constexpr size_t kMinVertex = 4 + 12 + 8 + 2;
constexpr size_t kWeight = 6;
// A skipped word, then for each corner a 16-bit index and a normal of three floats: 46 bytes in
// all.
constexpr size_t kTriangle = 4 + 3 * (2 + 12);

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A key of an absolute bone: the frame, its flags, the optional values the
// flags announce, then `values` numbers.
void skipAbsoluteKeys(Bz3Cursor& cursor, size_t values) {
  // The smallest key has four bytes of frame, two of flags and the required values: 18 bytes for
  // three values, 22 for four.
  const uint32_t count = bz3ReadCount(cursor, 6 + 4 * values);
  for (uint32_t k = 0; k < count; ++k) {
    bz3Skip(cursor, 4);
    const uint16_t flags = bz3ReadU16(cursor);
    // Each of the five low bits that is set adds one 4-byte value, so flags of 0x0005 skip 8 bytes
    // here.
    for (int bit = 0; bit < 5; ++bit) {
      if ((flags & (1u << bit)) != 0) bz3Skip(cursor, 4);
    }
    bz3Skip(cursor, 4 * values);
  }
}

// Walks the skeleton but keeps only the names. Everything else must still be consumed exactly,
// because the next bone starts where this one ends. The order of the names matters: vertex weights
// refer to a bone by its position in this list.
void readBoneNames(const std::vector<uint8_t>& payload, Model& model) {
  if (payload.empty()) return;
  Bz3Cursor cursor{payload.data(), payload.size()};
  const uint16_t kind = bz3ReadU16(cursor);
  // Any other kind leaves the list empty, and readComponent then drops every weight.
  if (kind != kBz3SkeletonRelative && kind != kBz3SkeletonAbsolute) return;
  const uint32_t count = bz3ReadCount(cursor, kind == kBz3SkeletonRelative ? kMinRelativeBone : kMinAbsoluteBone);
  for (uint32_t b = 0; b < count; ++b) {
    model.boneNames.push_back(bz3LowerText(bz3ReadString(cursor)));
    bz3ReadString(cursor);  // the parent's name
    if (kind == kBz3SkeletonRelative) {
      bz3Skip(cursor, 4 + 12 + 16);
      // bz3ReadCount has already bounded the count by the bytes left, so the product cannot
      // overflow.
      bz3Skip(cursor, static_cast<size_t>(bz3ReadCount(cursor, kPositionKey)) * kPositionKey);
      bz3Skip(cursor, static_cast<size_t>(bz3ReadCount(cursor, kRotationKey)) * kRotationKey);
      continue;
    }
    if (bz3ReadU16(cursor) != 0) continue;  // a bone of another form ends at its form word
    bz3Skip(cursor, 64 + 12 + 16);
    skipAbsoluteKeys(cursor, 3);
    skipAbsoluteKeys(cursor, 4);
    skipAbsoluteKeys(cursor, 3);
  }
}

void addTexture(Model& model, const std::u16string& fileName, const std::string& name, int32_t material,
                int32_t slot) {
  // An empty name, or a path, loader or record that is not to be had, leaves the slot without a
  // texture; reading the model goes on.
  if (name.empty()) return;
  std::optional<std::u16string> path = modelTexturePath(fileName, bz3Text(name), kCaller);
  if (!path) return;
  ModelTextureLoader* loader = services().find<ModelTextureLoader>();
  if (loader == nullptr) return;
  Texture2dRecord* texture = loader->create(*path);
  if (texture == nullptr) return;
  model.textures.push_back(texture);
  // The pending entry keeps the material's index and the slot (0 diffuse, 1 ambient, 2 bump), so
  // the texture can be put in place after loading.
  model.addPendingTexture(texture, material, slot);
}

void readMaterials(const std::vector<uint8_t>& payload, uint32_t version, const std::u16string& fileName,
                   Model& model) {
  if (payload.empty()) return;
  Bz3Cursor cursor{payload.data(), payload.size()};
  const uint32_t count = bz3ReadCount(cursor, kMinMaterial);
  for (uint32_t m = 0; m < count; ++m) {
    Material* material = model.addMaterial();
    if (material == nullptr) throw Bz3ReadError("out of memory");
    // The file stores no render states, so every material it lists gets these same ones.
    material->lighting = true;
    material->zbuffer = true;
    material->zwriteEnable = true;
    material->backfaceCulling = true;
    material->normalizeNormals = true;
    bz3ReadString(cursor);  // the name
    material->ambient = bz3ReadColor(cursor);
    material->diffuse = bz3ReadColor(cursor);
    material->specular = bz3ReadColor(cursor);
    material->emissive = bz3ReadColor(cursor);
    material->shininess = bz3ReadFloat(cursor);
    material->transparency = bz3ReadFloat(cursor);
    const std::string diffuseMap = bz3ReadString(cursor);
    const std::string ambientMap = bz3ReadString(cursor);
    // Other versions have no such field; reading it there would take the next material's bytes for
    // a string count.
    const std::string bumpMap = version == kBz3Version ? bz3ReadString(cursor) : std::string();
    const auto index = static_cast<int32_t>(model.materials.size() - 1);
    if (diffuseMap.empty()) {
      logPrintf(kLogInfo, "No diffuse map for model");
    } else {
      logPrintf(kLogInfo, "Using '%s'", detail::pathToUtf8(bz3Text(diffuseMap)).c_str());
    }
    addTexture(model, fileName, diffuseMap, index, 0);
    addTexture(model, fileName, ambientMap, index, 1);
    addTexture(model, fileName, bumpMap, index, 2);
  }
}

// What the components section held that could not be used as it was.
struct Repairs {
  // Counts rejected values, not coordinates: a position with three bad numbers adds 1, and a
  // vertex with a bad position and bad texture coordinates adds 2.
  uint32_t notFinite = 0;
};

// Collects vertices, weights and triangles in local vectors first, because the size of the mesh's
// index array is known only after the unusable triangles have been dropped. The file gives normals
// per triangle corner, while the mesh holds one per vertex, so they are summed while the triangles
// are read.
void readComponent(Bz3Cursor& cursor, Model& model, Repairs& repairs) {
  bz3ReadString(cursor);  // the name
  bz3Skip(cursor, 4);
  const auto material = static_cast<int32_t>(bz3ReadU32(cursor));
  const uint32_t vertexCount = bz3ReadCount(cursor, kMinVertex);
  std::vector<Vertex> vertices(vertexCount);
  std::vector<bool> usable(vertexCount, true);
  // Offsets into `weights`, with one extra entry as the end mark: vertex v owns the entries from
  // firsts[v] up to firsts[v + 1]. Vertices keeping 2, 0 and 3 weights give 0, 2, 2, 5.
  std::vector<uint32_t> firsts(static_cast<size_t>(vertexCount) + 1, 0);
  std::vector<VertexBoneWeight> weights;
  const size_t boneCount = model.boneNames.size();
  for (uint32_t v = 0; v < vertexCount; ++v) {
    Vertex& vertex = vertices[v];
    bz3Skip(cursor, 4);
    vertex.position.x = bz3ReadFloat(cursor);
    vertex.position.y = bz3ReadFloat(cursor);
    vertex.position.z = bz3ReadFloat(cursor);
    vertex.texcoord0.x = bz3ReadFloat(cursor);
    vertex.texcoord0.y = bz3ReadFloat(cursor);
    vertex.diffuse = 0xFFFFFFFFu;
    // The vertex keeps its place in the array, moved to the origin, because removing it would
    // shift the indices of those after it. `usable` then makes the triangles that touch it drop
    // out.
    if (!finite(vertex.position)) {
      vertex.position = {};
      usable[v] = false;
      ++repairs.notFinite;
    }
    // Bad texture coordinates cost only themselves; the vertex and its triangles stay.
    if (!std::isfinite(vertex.texcoord0.x) || !std::isfinite(vertex.texcoord0.y)) {
      vertex.texcoord0 = {};
      ++repairs.notFinite;
    }
    firsts[v] = static_cast<uint32_t>(weights.size());
    const uint16_t weightCount = bz3ReadU16(cursor);
    bz3Need(cursor, size_t{weightCount} * kWeight);
    for (uint16_t w = 0; w < weightCount; ++w) {
      const uint16_t bone = bz3ReadU16(cursor);
      const float weight = bz3ReadFloat(cursor);
      // Tested only after both values are read, so that a dropped weight still leaves the cursor
      // at the next one.
      if (bone >= boneCount) continue;
      if (!std::isfinite(weight)) {
        ++repairs.notFinite;
        continue;
      }
      weights.push_back({bone, weight});
    }
  }
  // Closes the last vertex's range; it must follow the loop, when the total is final.
  firsts[vertexCount] = static_cast<uint32_t>(weights.size());

  const uint32_t triangleCount = bz3ReadCount(cursor, kTriangle);
  std::vector<uint16_t> indices;
  indices.reserve(static_cast<size_t>(triangleCount) * 3);
  for (uint32_t t = 0; t < triangleCount; ++t) {
    bz3Skip(cursor, 4);
    uint16_t corner[3];
    Vec3 normal[3];
    for (int c = 0; c < 3; ++c) {
      corner[c] = bz3ReadU16(cursor);
      normal[c].x = bz3ReadFloat(cursor);
      normal[c].y = bz3ReadFloat(cursor);
      normal[c].z = bz3ReadFloat(cursor);
    }
    const bool inRange = corner[0] < vertexCount && corner[1] < vertexCount && corner[2] < vertexCount;
    const bool distinct = corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2];
    // The range test has to come before `usable` is indexed with the corners. All three corners
    // were read beforehand, so dropping the triangle leaves the cursor at the next one.
    if (!inRange || !distinct) continue;
    if (!usable[corner[0]] || !usable[corner[1]] || !usable[corner[2]]) continue;
    for (int c = 0; c < 3; ++c) {
      indices.push_back(corner[c]);
      // The triangle is kept, since its index is already stored; only this normal is missing from
      // the vertex's sum.
      if (!finite(normal[c])) {
        ++repairs.notFinite;
        continue;
      }
      Vec3& sum = vertices[corner[c]].normal;
      // The sum is not normalised here: (0, 0, 1) and (0, 1, 0) leave (0, 1, 1). The materials
      // made by readMaterials have normalizeNormals on.
      sum = {sum.x + normal[c].x, sum.y + normal[c].y, sum.z + normal[c].z};
    }
  }

  MeshComponent* component = createMeshComponent(kPrimitiveTriangles, static_cast<int32_t>(vertexCount),
                                                  static_cast<int32_t>(indices.size()));
  if (component == nullptr) throw Bz3ReadError("out of memory");
  // The component joins the model before the attachBoneWeights step that can throw, so a failure
  // there does not leave it without a holder.
  model.components.push_back(component);
  std::copy(vertices.begin(), vertices.end(), component->vertices);
  std::copy(indices.begin(), indices.end(), component->indices);
  model.useMaterial(component, material);
  if (!weights.empty() && !model.attachBoneWeights(component, firsts, weights)) throw Bz3ReadError("out of memory");
}

void readComponents(const std::vector<uint8_t>& payload, Model& model, Repairs& repairs) {
  if (payload.empty()) return;
  Bz3Cursor cursor{payload.data(), payload.size()};
  const uint32_t count = bz3ReadCount(cursor, kMinComponent);
  for (uint32_t c = 0; c < count; ++c) readComponent(cursor, model, repairs);
}

// Starts inverted, with low at the largest float and high at the most negative, so the first point
// sets both. `empty` keeps these starting values out of the results, which are zero without
// points. From x = -1 to x = 3 the size is 4 and the centre 1.
struct Box {
  Vec3 low{FLT_MAX, FLT_MAX, FLT_MAX};
  Vec3 high{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  bool empty = true;
  void add(const Vec3& p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    empty = false;
  }
  Vec3 size() const { return empty ? Vec3{} : Vec3{high.x - low.x, high.y - low.y, high.z - low.z}; }
  Vec3 centre() const {
    return empty ? Vec3{} : Vec3{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  }
};

// Measures every vertex, including those no kept triangle uses. Each component gets its own size
// and centre; the model gets the size of the box around them all. It must run after the components
// are read.
void setBounds(Model& model) {
  Box whole;
  for (MeshComponent* component : model.components) {
    Box own;
    for (int32_t v = 0; v < component->vertexCount; ++v) {
      own.add(component->vertices[v].position);
      whole.add(component->vertices[v].position);
    }
    component->centre = own.centre();
    component->native = own.size();
  }
  model.size = whole.size();
}

}  // namespace

Model* readBz3Model(const std::u16string& fileName, const uint8_t* data, uint32_t size) {
  if (data == nullptr || size < kBz3HeaderBytes) {
    logPrintf(kLogWarning, "Corrupted bz3");
    return nullptr;
  }
  const uint32_t version = (uint32_t{data[4]} << 24) | (uint32_t{data[5]} << 16) | (uint32_t{data[6]} << 8) | data[7];
  const uint32_t magic = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3];
  // Only decides whether the version is logged, high half before low: 0x00010001 prints 1.1.
  // Another magic does not return here.
  if (magic == kBz3Magic || magic == kBz3OtherMagic) {
    logPrintf(kLogInfo, "Loading BZ3/B3D version %d.%d", static_cast<int>(version >> 16),
              static_cast<int>(version & 0xFFFF));
  }
  Bz3Sections sections;
  switch (readBz3Sections(data, size, 0x7, sections)) {
    case Bz3SectionsResult::kRead: break;
    case Bz3SectionsResult::kCorrupted: logPrintf(kLogWarning, "Corrupted bz3"); return nullptr;
    case Bz3SectionsResult::kCannotUncompress: logPrintf(kLogWarning, "Unable to uncompress bz3"); return nullptr;
  }
  // The unique_ptr destroys the partly read model when one of the readers below throws; the caller
  // takes ownership only at the release.
  auto model = std::make_unique<Model>();
  // Sections are taken in the reverse of their stored order, because components depend on the
  // others: weights are checked against the bone names, and useMaterial is given an index into the
  // materials.
  readBoneNames(sections.payloads[2], *model);
  readMaterials(sections.payloads[1], sections.version, fileName, *model);
  Repairs repairs;
  readComponents(sections.payloads[0], *model, repairs);
  if (repairs.notFinite != 0) {
    logPrintf(kLogWarning, "%s('%s'): %u numbers were not finite: they were set to 0, and triangles at such a "
              "position dropped", kCaller, detail::pathToUtf8(fileName).c_str(), repairs.notFinite);
  }
  setBounds(*model);
  return model.release();
}

}  // namespace quarix
