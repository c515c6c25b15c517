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
  // Whole triangles by now: three indices a step.
  const uint16_t* index = component.indices;
  uint16_t highest = 0;
  for (int32_t i = 0; i < component.indexCount; i += 3) {
    highest = index[i] > highest ? index[i] : highest;
    highest = index[i + 1] > highest ? index[i + 1] : highest;
    highest = index[i + 2] > highest ? index[i + 2] : highest;
  }
  return highest < component.vertexCount;
}

bool QuadBatch::allVerticesWhite(const MeshComponent& component) {
  bool white = true;
  for (int32_t i = 0; i < component.vertexCount; ++i) white &= component.vertices[i].diffuse == kWhite;
  return white;
}

namespace {

// Four floats in one register: a column of the world matrix, or one
// coordinate in every lane.
typedef float Lanes __attribute__((vector_size(16)));

Lanes column(const float* m) {
  Lanes lanes;
  std::memcpy(&lanes, m, sizeof lanes);
  return lanes;
}

}  // namespace

void QuadBatch::append(const MeshComponent& component, const Mat4& world, const uint32_t* tintColour) {
  // Lane i of x * column 0 + y * column 1 + z * column 2 + column 3 is
  // m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i]: the same products and
  // sums, in the same order, as the fixed-function transform, three
  // coordinates at once (the fourth lane is not kept). The columns live in
  // registers: the stores below could otherwise be the matrix.
  const Lanes c0 = column(world.m), c1 = column(world.m + 4), c2 = column(world.m + 8), c3 = column(world.m + 12);
  const Vertex* in = component.vertices;
  const int32_t vertexCount = component.vertexCount, indexCount = component.indexCount;
  BatchVertex* out = vertices_.get() + vertexCount_;
  for (int32_t i = 0; i < vertexCount; ++i) {
    const Vec3 p = in[i].position;
    const Lanes x = {p.x, p.x, p.x, p.x}, y = {p.y, p.y, p.y, p.y}, z = {p.z, p.z, p.z, p.z};
    const Lanes eye = c0 * x + c1 * y + c2 * z + c3;
    out[i].position = {eye[0], eye[1], eye[2]};
    out[i].texcoord = in[i].texcoord0;
    out[i].colour = in[i].diffuse;
  }
  // A tint replaces every colour: a loop of its own keeps the test out of
  // the untinted copy.
  if (tintColour != nullptr) {
    const uint32_t tint = vertexColourBytes(*tintColour);
    for (int32_t i = 0; i < vertexCount; ++i) out[i].colour = tint;
  }
  // Whole triangles (fits() checked the count), three indices a step.
  const auto base = static_cast<uint16_t>(vertexCount_);
  const uint16_t* from = component.indices;
  uint16_t* to = indices_.get() + indexCount_;
  for (int32_t i = 0; i < indexCount; i += 3) {
    to[i] = static_cast<uint16_t>(base + from[i]);
    to[i + 1] = static_cast<uint16_t>(base + from[i + 1]);
    to[i + 2] = static_cast<uint16_t>(base + from[i + 2]);
  }
  vertexCount_ += vertexCount;
  indexCount_ += indexCount;
}

void QuadBatch::clear() {
  vertexCount_ = 0;
  indexCount_ = 0;
}

}  // namespace quarix
