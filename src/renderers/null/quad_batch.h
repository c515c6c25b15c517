#pragma once
// Neighbouring unlit 2-D draws gathered into one: each component's corners
// moved by its own world matrix on the CPU and, where that is exact, its
// tint carried in the vertex colour, so that a run of pictures that share
// every other setting becomes one draw call.

#include <cstdint>
#include <memory>

#include "objects/values/value_types.h"

namespace quarix {

struct MeshComponent;

// What a batch hands the back end: positions already in eye space,
// colours as bytes red, green, blue, alpha in memory.
struct BatchVertex {
  Vec3 position;
  Vec2 texcoord;
  uint32_t colour;
};

class QuadBatch {
public:
  // Indices are 16 bits; the limits keep a batch of quads well inside them.
  static constexpr int32_t kMaxVertices = 16384;
  static constexpr int32_t kMaxIndices = kMaxVertices / 4 * 6;
  // Larger components gain nothing from the copy and draw on their own.
  static constexpr int32_t kMaxComponentVertices = 64;
  static constexpr int32_t kMaxComponentIndices = 192;

  QuadBatch();

  // Triangles that fit a batch at all: small, with every index naming one of
  // its own vertices. The material and state are the caller's business.
  static bool fits(const MeshComponent& component);
  // The world matrix keeps w at 1, so eye positions need three coordinates.
  static bool affine(const Mat4& world) {
    return world.m[3] == 0.0f && world.m[7] == 0.0f && world.m[11] == 0.0f && world.m[15] == 1.0f;
  }
  static bool allVerticesWhite(const MeshComponent& component);

  bool empty() const { return indexCount_ == 0; }
  // Inline, as the next two are: each is asked at every draw from the state
  // cache's file.
  bool hasRoomFor(int32_t componentVertices, int32_t componentIndices) const {
    return vertexCount_ + componentVertices <= kMaxVertices && indexCount_ + componentIndices <= kMaxIndices;
  }
  // Appends the component's triangles moved by `world`; with `tintColour`
  // set, every vertex takes that colour (0xRRGGBBAA) instead of its own.
  void append(const MeshComponent& component, const Mat4& world, const uint32_t* tintColour);
  void clear();

  const BatchVertex* vertices() const { return vertices_.get(); }
  int32_t vertexCount() const { return vertexCount_; }
  const uint16_t* indices() const { return indices_.get(); }
  int32_t indexCount() const { return indexCount_; }

private:
  std::unique_ptr<BatchVertex[]> vertices_;
  std::unique_ptr<uint16_t[]> indices_;
  int32_t vertexCount_ = 0;
  int32_t indexCount_ = 0;
};

// A 0xRRGGBBAA colour as the vertex colour bytes GL reads.
uint32_t vertexColourBytes(uint32_t rrggbbaa);

}  // namespace quarix
