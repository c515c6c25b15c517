#pragma once
// The builder's batches: one primitive class and one material each, and the
// material comparison that decides whether a batch can take more geometry.

#include <cstdint>
#include <vector>

#include "objects/values/value_types.h"
#include "scene3d/records/material.h"

namespace quarix {

struct BuilderBatch {
  int32_t primitiveClass = 0;  // mesh primitive type: points, lines or triangles
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  bool closed = false;  // full: never selected again
  Material material;    // the current material when the batch was opened
};

// The mesh primitive type a builder mode's geometry goes into.
int32_t batchClassOfMode(int32_t mode);

// Any component differs (exact comparison).
inline bool vec3NotEqual(const Vec3& a, const Vec3& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }

// Whether geometry of material b may join a batch of material a: every field
// that changes the picture is equal. The object header, the effect, each
// slot's header, extent and deferred loading are not compared.
bool sameBatchMaterial(const Material& a, const Material& b);

}  // namespace quarix
