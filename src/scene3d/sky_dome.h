#pragma once
// The geometry of a sky dome: a grid of columns around the vertical axis and
// rows from the zenith down, seen from inside, in pieces of at most 65,536
// vertices so that 16-bit indices address every one.

#include <cstdint>
#include <vector>

#include "scene3d/records/mesh_component.h"

namespace quarix {

// The most segments the dome is made of: 1025 x 513 vertices at most.
inline constexpr int32_t kSkyDomeMaxAround = 1024;
inline constexpr int32_t kSkyDomeMaxDown = 512;

struct SkyDomeShape {
  int32_t around;       // segments around the vertical axis, 1 .. kSkyDomeMaxAround
  int32_t down;         // segments from the zenith down, 1 .. kSkyDomeMaxDown
  float radius;
  float textureAmount;  // the vertical texture coordinate at the zenith
  float sphereAmount;   // quarter turns from the zenith the dome spans
};

// A run of columns drawn as one component.
struct SkyDomePiece {
  int32_t firstColumn;
  int32_t columns;
  int32_t vertexCount(const SkyDomeShape& shape) const;
  int32_t indexCount(const SkyDomeShape& shape) const;
};

// The pieces, in column order, for counts within the limits above.
std::vector<SkyDomePiece> skyDomePieces(const SkyDomeShape& shape);
// Writes a piece's vertices (positions, texture coordinates) and triangles
// into a component of its counts.
void fillSkyDomePiece(MeshComponent& component, const SkyDomeShape& shape, const SkyDomePiece& piece);

}  // namespace quarix
