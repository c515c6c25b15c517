/*
 * Turns plain structs into the bytes of a model file. The payload functions serialise one section
 * apiece, and their results go into the payloads of a Bz3File: 0 for components, 1 for materials,
 * 2 for the skeleton. compress() may then replace a payload and its flag, and bytes() puts the
 * header and the section headers round what is there. Counts come from vector sizes, but indices,
 * names and numbers are written unchecked, so a test can describe a damaged file as easily as a
 * good one.
 */
#pragma once
// Model files the tests write field by field, damaged ones included, with
// the value writers of the format; the samples among them seed the reader's
// fuzz target (tests/scene3d/model_seeds, checked by test_bz3).

#include <cstdint>
#include <string>
#include <vector>

#include "scene3d/bz3.h"
#include "support/buffer_compression.h"
#include "support/memory.h"

namespace quarix::test {

struct Bz3Weight {
  uint16_t bone;
  float weight;
};

struct Bz3Vertex {
  Vec3 position;
  Vec2 texcoord;
  std::vector<Bz3Weight> weights;
};

struct Bz3Corner {
  uint16_t index;
  Vec3 normal;
};

struct Bz3Component {
  // -1 goes out as 0xFFFFFFFF and stands for the default material.
  int32_t material = -1;
  std::vector<Bz3Vertex> vertices;
  std::vector<std::vector<Bz3Corner>> triangles;  // three corners each
};

struct Bz3Material {
  uint32_t ambient = 0x101010FF, diffuse = 0x80FF40FF, specular = 0x000000FF, emissive = 0x000000FF;
  float shininess = 8.0f, transparency = 0.0f;
  std::string maps[3];  // diffuse, ambient, bump
};

struct Bz3Key {
  float frame;
  // Written without a count, so the length must fit the track: three floats for a position key, as
  // skinnedSample() has. A wrong length shifts whatever follows.
  std::vector<float> values;
};

// A bone of a relative skeleton (kind 0).
struct Bz3Bone {
  std::string name, parent;
  Vec3 position{};
  Quat rotation{0, 0, 0, 1};
  std::vector<Bz3Key> positions, rotations;
};

// The payload of each section and how the file stores it.
struct Bz3File {
  uint32_t magic = kBz3Magic;
  uint32_t version = kBz3Version;
  Bz3Buffer payloads[3];
  uint32_t flags[3] = {0, 0, 0};

  // Compresses section `s` with zlib (flags 1) or bzip2 (flags 2).
  void compress(int s, bool zlib) {
    // Passed to the compressor and read again afterwards: the result replaces the input in the
    // buffer, and its size replaces the length.
    size_t length = payloads[s].size();
    auto* buffer = static_cast<uint8_t*>(trackedMalloc(length + 1, "tests"));
    std::copy(payloads[s].begin(), payloads[s].end(), buffer);
    const int result = zlib ? zipCompress(buffer, length) : bzipCompress(buffer, length);
    // On failure the payload and its flag stay as they were, so the section is still written
    // consistently.
    if (result == 0) {
      payloads[s].assign(buffer, buffer + length);
      flags[s] = zlib ? 1 : 2;
    }
    trackedFree(buffer, "tests");
  }

  std::string bytes() const {
    Bz3Buffer out;
    bz3WriteU32(out, magic);
    bz3WriteU32(out, version);
    // Pads the header with zeros after magic and version, leaving its length and CRC fields at 0;
    // the reader takes such files.
    out.resize(kBz3HeaderBytes, 0);
    for (int s = 0; s < 3; ++s) {
      // A section's length counts its own header: a payload of 6 bytes is written as 22.
      bz3WriteU64(out, payloads[s].size() + kBz3SectionHeaderBytes);
      bz3WriteU32(out, 0);
      bz3WriteU32(out, flags[s]);
      out.insert(out.end(), payloads[s].begin(), payloads[s].end());
    }
    return std::string(out.begin(), out.end());
  }
};

inline Bz3Buffer componentsPayload(const std::vector<Bz3Component>& components) {
  Bz3Buffer out;
  bz3WriteU32(out, static_cast<uint32_t>(components.size()));
  for (const Bz3Component& c : components) {
    bz3WriteString(out, "piece");
    bz3WriteU32(out, 0);
    bz3WriteU32(out, static_cast<uint32_t>(c.material));
    bz3WriteU32(out, static_cast<uint32_t>(c.vertices.size()));
    for (const Bz3Vertex& v : c.vertices) {
      bz3WriteU32(out, 0);
      for (float f : {v.position.x, v.position.y, v.position.z, v.texcoord.x, v.texcoord.y}) bz3WriteFloat(out, f);
      // A vertex takes 26 bytes up to here, its leading word, five floats and this count, and each
      // weight adds 6.
      bz3WriteU16(out, static_cast<uint16_t>(v.weights.size()));
      for (const Bz3Weight& w : v.weights) {
        bz3WriteU16(out, w.bone);
        bz3WriteFloat(out, w.weight);
      }
    }
    bz3WriteU32(out, static_cast<uint32_t>(c.triangles.size()));
    for (const auto& triangle : c.triangles) {
      bz3WriteU32(out, 0);
      // No corner count is written, so a triangle must hold exactly three to keep the layout.
      // Normals belong to corners here, not to vertices.
      for (const Bz3Corner& corner : triangle) {
        bz3WriteU16(out, corner.index);
        for (float f : {corner.normal.x, corner.normal.y, corner.normal.z}) bz3WriteFloat(out, f);
      }
    }
  }
  return out;
}

// Without the bump map this is the material layout of version 1.0, so the file's version must be
// set to match.
inline Bz3Buffer materialsPayload(const std::vector<Bz3Material>& materials, bool withBumpMap = true) {
  Bz3Buffer out;
  bz3WriteU32(out, static_cast<uint32_t>(materials.size()));
  for (const Bz3Material& m : materials) {
    bz3WriteString(out, "Shiny");
    for (uint32_t colour : {m.ambient, m.diffuse, m.specular, m.emissive}) bz3WriteColor(out, colour);
    bz3WriteFloat(out, m.shininess);
    bz3WriteFloat(out, m.transparency);
    for (int slot = 0; slot < (withBumpMap ? 3 : 2); ++slot) bz3WriteString(out, m.maps[slot]);
  }
  return out;
}

inline Bz3Buffer relativeSkeleton(const std::vector<Bz3Bone>& bones) {
  Bz3Buffer out;
  bz3WriteU16(out, kBz3SkeletonRelative);
  bz3WriteU32(out, static_cast<uint32_t>(bones.size()));
  for (const Bz3Bone& b : bones) {
    bz3WriteString(out, b.name);
    bz3WriteString(out, b.parent);
    bz3WriteU32(out, 0);
    for (float f : {b.position.x, b.position.y, b.position.z}) bz3WriteFloat(out, f);
    for (float f : {b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w}) bz3WriteFloat(out, f);
    // Position keys come first, then rotation keys. A bone without keys therefore ends in two zero
    // counts, 8 bytes.
    for (const auto* keys : {&b.positions, &b.rotations}) {
      bz3WriteU32(out, static_cast<uint32_t>(keys->size()));
      for (const Bz3Key& key : *keys) {
        bz3WriteFloat(out, key.frame);
        for (float f : key.values) bz3WriteFloat(out, f);
      }
    }
  }
  return out;
}

inline Bz3Buffer emptySkeleton(uint16_t kind = kBz3SkeletonRelative) {
  Bz3Buffer out;
  bz3WriteU16(out, kind);
  // A skeleton of kind none is just its two bytes; other kinds get a bone count of 0, six bytes in
  // all.
  if (kind != kBz3SkeletonNone) bz3WriteU32(out, 0);
  return out;
}

// One quad of two triangles in the z = 0 plane, each corner's normal +z.
inline Bz3Component quad(int32_t material) {
  Bz3Component c;
  c.material = material;
  c.vertices = {{{0, 0, 0}, {0, 0}, {}}, {{1, 0, 0}, {1, 0}, {}}, {{1, 1, 0}, {1, 1}, {}}, {{0, 1, 0}, {0, 1}, {}}};
  const Vec3 up{0, 0, 1};
  // Both triangles use the edge from 0 to 2, so those vertices gather two normals and vertices 1
  // and 3 gather one.
  c.triangles = {{{0, up}, {1, up}, {2, up}}, {{0, up}, {2, up}, {3, up}}};
  return c;
}

// Two bones, "Root" and its child "Arm", and a quad whose right side
// follows the arm: the sample of a skinned model.
inline Bz3File skinnedSample() {
  Bz3File file;
  Bz3Component c = quad(0);
  c.vertices[0].weights = {{0, 1.0f}};
  // Bone 1 stands before bone 0 so that a reader that sorts or reverses the list is noticed.
  c.vertices[1].weights = {{1, 0.25f}, {0, 0.75f}};
  c.vertices[2].weights = {{1, 0.25f}, {0, 0.75f}};
  c.vertices[3].weights = {{0, 1.0f}};
  file.payloads[0] = componentsPayload({c});
  file.payloads[1] = materialsPayload({Bz3Material{}});
  Bz3Bone root{"Root", "", {0, 0, 0}, {0, 0, 0, 1}, {}, {}};
  Bz3Bone arm{"Arm", "Root", {1, 0, 0}, {0, 0, 0, 1}, {{0, {0, 0, 0}}, {10, {0, 1, 0}}}, {}};
  file.payloads[2] = relativeSkeleton({root, arm});
  // One section per compressor. A test that replaces payload 0 or 2 afterwards must also set its
  // flag again.
  file.compress(0, true);
  file.compress(2, false);
  return file;
}

}  // namespace quarix::test
