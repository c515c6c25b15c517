// Building geometry: a fresh ModelBuilder per frame, fed vertex by vertex
// and committed, as text and shapes rebuild theirs.
#include <cstring>

#include "geometry_cases.h"
#include "scene3d/model_builder.h"

namespace quarix::bench {
namespace {

constexpr int kTriangles = 100000;
constexpr int kPages = 4;

// Every index and every vertex position of the committed components.
uint64_t checksumOf(const Model& model) {
  uint64_t sum = model.components.size();
  for (const MeshComponent* component : model.components) {
    for (int32_t j = 0; j < component->indexCount; ++j) sum = sum * 31 + component->indices[j];
    for (int32_t i = 0; i < component->vertexCount; ++i) {
      uint32_t bits[3];
      std::memcpy(bits, &component->vertices[i].position, sizeof bits);
      sum = sum * 31 + (bits[0] ^ (bits[1] << 1) ^ (bits[2] << 2));
    }
  }
  return sum;
}

// A corner of a small triangle or quad laid out on a grid; the frame
// number moves it, so that no frame repeats another's work.
Vec3 cornerAt(int primitive, int corner, uint64_t frameNumber) {
  static constexpr float kDx[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  static constexpr float kDy[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const float x = static_cast<float>(primitive % 400) * 2.0f + kDx[corner];
  const float y = static_cast<float>(primitive / 400) * 2.0f + kDy[corner];
  return {x + static_cast<float>(frameNumber % 7) * 0.125f, y, 0.0f};
}

class BuildTriangles final : public GeometryCase {
public:
  uint64_t frame(uint64_t frameNumber, uint64_t& checksum) override {
    ModelBuilder builder;
    builder.mode = kBuildTriangles;
    for (int t = 0; t < kTriangles; ++t) {
      for (int corner = 0; corner < 3; ++corner) {
        builder.vertex(cornerAt(t, corner, frameNumber), {kDxUv[corner], kDyUv[corner]});
      }
    }
    builder.commit();
    checksum = checksum * 1000003 + checksumOf(builder);
    return kTriangles;
  }

private:
  static constexpr float kDxUv[3] = {0.0f, 1.0f, 1.0f};
  static constexpr float kDyUv[3] = {0.0f, 0.0f, 1.0f};
};

// Glyph-like quads whose pages take turns, as a long text over several
// atlas pages sets the material for each glyph.
class BuildPagedQuads final : public GeometryCase {
public:
  uint64_t frame(uint64_t frameNumber, uint64_t& checksum) override {
    ModelBuilder builder;
    builder.beginQuads();
    const int quads = kTriangles / 2;
    for (int q = 0; q < quads; ++q) {
      builder.currentMaterial.texture[0].texture = reinterpret_cast<Texture*>(pageTags_ + q % kPages);
      builder.materialChanged = true;
      for (int corner = 0; corner < 4; ++corner) {
        const Vec3 p = cornerAt(q, corner, frameNumber);
        builder.vertex(p, {p.x / 800.0f, p.y / 800.0f});
      }
    }
    builder.commit();
    checksum = checksum * 1000003 + checksumOf(builder);
    return static_cast<uint64_t>(quads) * 2;
  }

private:
  // Stand-ins for the pages' textures: only their addresses are compared.
  char pageTags_[kPages] = {};
};

}  // namespace

std::unique_ptr<GeometryCase> makeBuildTriangles() { return std::make_unique<BuildTriangles>(); }
std::unique_ptr<GeometryCase> makeBuildPagedQuads() { return std::make_unique<BuildPagedQuads>(); }

}  // namespace quarix::bench
