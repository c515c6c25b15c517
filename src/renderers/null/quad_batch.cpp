#include "renderers/null/quad_batch.h"

#include <cstring>

#include "scene3d/records/mesh_component.h"

namespace quarix {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

}  // namespace

uint32_t vertexColourBytes(uint32_t rrggbbaa) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(rrggbbaa >> 24), static_cast<uint8_t>(rrggbbaa >> 16),
                            static_cast<uint8_t>(rrggbbaa >> 8), static_cast<uint8_t>(rrggbbaa)};
  uint32_t colour = 0;
  std::memcpy(&colour, bytes, sizeof colour);
  return colour;
}

QuadBatch::QuadBatch()
    : vertices_(std::make_unique<BatchVertex[]>(kMaxVertices)), indices_(std::make_unique<uint16_t[]>(kMaxIndices)) {}

bool QuadBatch::fits(const MeshComponent& component) {
  if (component.primitiveType != kPrimitiveTriangles || component.vertices == nullptr ||
      component.indices == nullptr || component.vertexCount <= 0 || component.indexCount <= 0 ||
      component.vertexCount > kMaxComponentVertices || component.indexCount > kMaxComponentIndices ||
      component.indexCount % 3 != 0)
    return false;
  // An index past the vertices reads memory the component does not own when
  // drawn alone; inside a batch it would draw another component's corner.
  uint16_t highest = 0;
  for (int32_t i = 0; i < component.indexCount; ++i)
    highest = component.indices[i] > highest ? component.indices[i] : highest;
  return highest < component.vertexCount;
}

bool QuadBatch::affine(const Mat4& world) {
  return world.m[3] == 0.0f && world.m[7] == 0.0f && world.m[11] == 0.0f && world.m[15] == 1.0f;
}

bool QuadBatch::allVerticesWhite(const MeshComponent& component) {
  bool white = true;
  for (int32_t i = 0; i < component.vertexCount; ++i) white &= component.vertices[i].diffuse == kWhite;
  return white;
}

bool QuadBatch::hasRoomFor(const MeshComponent& component) const {
  return vertexCount_ + component.vertexCount <= kMaxVertices && indexCount_ + component.indexCount <= kMaxIndices;
}

void QuadBatch::append(const MeshComponent& component, const Mat4& world, const uint32_t* tintColour) {
  const float* m = world.m;
  const uint32_t tint = tintColour != nullptr ? vertexColourBytes(*tintColour) : 0;
  BatchVertex* out = vertices_.get() + vertexCount_;
  // The same sums, in the same order, as the fixed-function transform.
  for (int32_t i = 0; i < component.vertexCount; ++i) {
    const Vertex& v = component.vertices[i];
    const float x = v.position.x, y = v.position.y, z = v.position.z;
    out[i].position = {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                       m[2] * x + m[6] * y + m[10] * z + m[14]};
    out[i].texcoord = v.texcoord0;
    out[i].colour = tintColour != nullptr ? tint : v.diffuse;
  }
  const auto base = static_cast<uint16_t>(vertexCount_);
  uint16_t* indices = indices_.get() + indexCount_;
  for (int32_t i = 0; i < component.indexCount; ++i)
    indices[i] = static_cast<uint16_t>(base + component.indices[i]);
  vertexCount_ += component.vertexCount;
  indexCount_ += component.indexCount;
}

void QuadBatch::clear() {
  vertexCount_ = 0;
  indexCount_ = 0;
}

}  // namespace quarix
