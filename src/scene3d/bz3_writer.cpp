// writeBz3Model: a model as a version 1.1 file with an empty skeleton.
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "renderers/texture.h"
#include "scene3d/bz3.h"
#include "support/buffer_compression.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

constexpr const char* kSource = "scene3d\\bz3_writer";
// A vertex writes at most this many weights: the count is 16 bits.
constexpr size_t kMostWeights = 0xFFFF;

// The pointers lead into the component's own linked lists, so the result holds only while those
// stay unchanged. A list that circles gives 65535 entries, repeats included, which still fits the
// 16-bit count.
std::vector<const BoneWeightLayout*> weightsOf(const MeshComponent& component, int32_t vertex) {
  std::vector<const BoneWeightLayout*> list;
  if (component.boneWeights == nullptr) return list;
  // An array with one list head for each vertex, so `vertex` must be below the component's vertex
  // count.
  const auto* heads = static_cast<const BoneWeightLayout* const*>(component.boneWeights);
  // Bounded: lists that scripts link can run in a circle.
  for (const BoneWeightLayout* w = heads[vertex]; w != nullptr && list.size() < kMostWeights; w = w->next) {
    list.push_back(w);
  }
  return list;
}

Bz3Buffer componentsPayload(const Model& model) {
  Bz3Buffer out;
  size_t written = 0;
  // The count stands before the components in the file, so it takes a pass of its own. Its
  // condition must stay the opposite of the `continue` below, or the count would not match what
  // follows.
  for (const MeshComponent* c : model.components) written += c != nullptr && c->primitiveType == kPrimitiveTriangles;
  bz3WriteU32(out, static_cast<uint32_t>(written));
  for (const MeshComponent* component : model.components) {
    if (component == nullptr || component->primitiveType != kPrimitiveTriangles) continue;
    bz3WriteString(out, "");
    bz3WriteU32(out, 0);
    bz3WriteU32(out, static_cast<uint32_t>(model.componentMaterialIndex(component)));
    const int32_t vertexCount = component->vertices != nullptr ? component->vertexCount : 0;
    bz3WriteU32(out, static_cast<uint32_t>(vertexCount));
    for (int32_t v = 0; v < vertexCount; ++v) {
      const Vertex& vertex = component->vertices[v];
      bz3WriteU32(out, 0);
      bz3WriteFloat(out, vertex.position.x);
      bz3WriteFloat(out, vertex.position.y);
      bz3WriteFloat(out, vertex.position.z);
      bz3WriteFloat(out, vertex.texcoord0.x);
      bz3WriteFloat(out, vertex.texcoord0.y);
      const std::vector<const BoneWeightLayout*> weights = weightsOf(*component, v);
      bz3WriteU16(out, static_cast<uint16_t>(weights.size()));
      for (const BoneWeightLayout* weight : weights) {
        bz3WriteU16(out, weight->bone);
        bz3WriteFloat(out, weight->weight);
      }
    }
    // Indices that do not fill a triangle are dropped: 8 indices give 2 triangles.
    const int32_t triangles = component->indices != nullptr ? component->indexCount / 3 : 0;
    bz3WriteU32(out, static_cast<uint32_t>(triangles));
    for (int32_t t = 0; t < triangles; ++t) {
      bz3WriteU32(out, 0);
      // Normals are stored by corner, not by vertex, so a vertex shared by several triangles has
      // its normal written once for each.
      for (int corner = 0; corner < 3; ++corner) {
        const uint16_t index = component->indices[3 * t + corner];
        bz3WriteU16(out, index);
        // An index past the vertices has no normal; the reader drops its triangle.
        const Vec3 normal = index < vertexCount ? component->vertices[index].normal : Vec3{};
        bz3WriteFloat(out, normal.x);
        bz3WriteFloat(out, normal.y);
        bz3WriteFloat(out, normal.z);
      }
    }
  }
  return out;
}

std::string textureName(const TextureRecord& slot) {
  if (slot.texture == nullptr || slot.texture->name.empty()) return {};
  return wideStringToUtf8(baseName(slot.texture->name));
}

Bz3Buffer materialsPayload(const Model& model) {
  Bz3Buffer out;
  bz3WriteU32(out, static_cast<uint32_t>(model.materials.size()));
  // Stands in for null entries, so that the list keeps its length and the material indices written
  // with the components still point at the right entry.
  Material defaults;
  initMaterial(defaults);
  for (const Material* material : model.materials) {
    const Material& m = material != nullptr ? *material : defaults;
    bz3WriteString(out, "");
    bz3WriteColor(out, m.ambient);
    bz3WriteColor(out, m.diffuse);
    bz3WriteColor(out, m.specular);
    bz3WriteColor(out, m.emissive);
    bz3WriteFloat(out, m.shininess);
    bz3WriteFloat(out, m.transparency);
    for (int slot = 0; slot < 3; ++slot) bz3WriteString(out, textureName(m.texture[slot]));
  }
  return out;
}

// A section as it goes into the file. Flags 1 marks zlib and 0 stored bytes, the values that
// decode in bz3_sections.cpp tells apart.
struct StoredSection {
  Bz3Buffer bytes;
  uint32_t flags = 0;
};

// zlib when it shrinks the payload, else the bytes as they are.
StoredSection store(const Bz3Buffer& payload) {
  StoredSection section;
  // zipCompress takes the payload's length here and leaves the compressed length in its place.
  size_t length = payload.size();
  auto* buffer = static_cast<uint8_t*>(trackedMalloc(length + 1, kSource));
  if (buffer != nullptr && length != 0) std::memcpy(buffer, payload.data(), length);
  if (buffer != nullptr && length != 0 && zipCompress(buffer, length) == 0) {
    section.bytes.assign(buffer, buffer + length);
    section.flags = 1;
  } else {
    // Reached when the allocation or the compression fails. The copy comes from the payload, as
    // the buffer may hold partial output.
    section.bytes = payload;
  }
  trackedFree(buffer, kSource);
  return section;
}

uint32_t crcOf(const uint8_t* bytes, size_t count) {
  return static_cast<uint32_t>(::crc32(0L, bytes, static_cast<uInt>(count)));
}

Bz3Buffer fileHeader(uint64_t total) {
  Bz3Buffer header;
  bz3WriteU32(header, kBz3Magic);
  bz3WriteU32(header, kBz3Version);
  bz3WriteU64(header, total);
  bz3WriteU32(header, 0);  // the CRC, filled in below
  bz3WriteU32(header, 0);
  for (int i = 0; i < 4; ++i) bz3WriteU32(header, 0xFFFFFFFFu);
  for (int i = 0; i < 6; ++i) bz3WriteU32(header, 0);
  // The CRC covers the 40 bytes from offset 24 on, past the total and the CRC field itself. Those
  // bytes are constants, so it is the same for every file.
  const uint32_t crc = crcOf(header.data() + 24, kBz3HeaderBytes - 24);
  // Stored at offsets 16 to 19, highest byte first: 0x12345678 becomes 12 34 56 78.
  for (int i = 0; i < 4; ++i) header[16 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return header;
}

}  // namespace

// Builds the whole file in memory before opening it, since the header holds the total size, known
// only once the sections are compressed. Returns 0, or -1 when the file cannot be opened, written
// or closed.
int writeBz3Model(const std::u16string& path, const Model& model) {
  size_t left = 0;
  for (const MeshComponent* c : model.components) left += c != nullptr && c->primitiveType != kPrimitiveTriangles;
  if (left != 0) {
    logPrintf(kLogWarning, "writeBz3Model('%s'): %zu components of lines or points are not written",
              detail::pathToUtf8(path).c_str(), left);
  }
  // Six bytes, a kind and a bone count of zero, which readBz3Motion takes as a relative skeleton
  // without bones.
  Bz3Buffer skeleton;
  bz3WriteU16(skeleton, kBz3SkeletonRelative);
  bz3WriteU32(skeleton, 0);
  // Readers know a section by its position, so this order is part of the format.
  const StoredSection sections[kBz3SectionCount] = {store(componentsPayload(model)), store(materialsPayload(model)),
                                                    store(skeleton)};
  // Stored sections of 100, 50 and 6 bytes give 64 + 116 + 66 + 22 = 268.
  uint64_t total = kBz3HeaderBytes;
  for (const StoredSection& section : sections) total += kBz3SectionHeaderBytes + section.bytes.size();
  Bz3Buffer file = fileHeader(total);
  for (const StoredSection& section : sections) {
    // The length includes the section's own 16-byte header, which readBz3Sections subtracts again.
    // The CRC after it covers only the stored bytes, after any compression.
    bz3WriteU64(file, kBz3SectionHeaderBytes + section.bytes.size());
    bz3WriteU32(file, crcOf(section.bytes.data(), section.bytes.size()));
    bz3WriteU32(file, section.flags);
    file.insert(file.end(), section.bytes.begin(), section.bytes.end());
  }

  const std::string shown = detail::pathToUtf8(path);
  FILE* out = std::fopen(shown.c_str(), "wb");
  if (out == nullptr) {
    logPrintf(kLogWarning, "Open '%s' for writing failed, %s", shown.c_str(), std::strerror(errno));
    return -1;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // Saved before fclose, which can change errno. The close is checked as well, because buffered
  // bytes may reach the disk only then.
  const int error = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    logPrintf(kLogWarning, "Write to '%s' failed, %s", shown.c_str(), std::strerror(written ? errno : error));
    return -1;
  }
  return 0;
}

}  // namespace quarix
