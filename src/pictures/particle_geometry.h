#pragma once
// The quads of a particle effect: one textured quad per particle, turned by
// whole degrees through process-wide sine and cosine tables and placed on
// whole units; particles not yet released are invisible.

#include <cstdint>
#include <span>

#include "pictures/particle_effect_records.h"
#include "pictures/picture_geometry.h"

namespace quarix {

struct MeshComponent;

// sin and cos of i x 2 pi / 360 for the whole degrees i = 0 .. 359, filled
// on first use (the class's declarer uses them first).
struct ParticleAngleTables {
  float sine[360];
  float cosine[360];
};
const ParticleAngleTables& particleAngleTables();

// The entry of an angle in radians: truncated to whole degrees (by
// 180 / 3.141, as the effect has always turned its particles) and wrapped
// into 0 .. 359, negative angles and more than one turn included; 0 for an
// angle that is not a number.
int32_t particleDegreeIndex(float radians);

// 16-bit indices address 65536 vertices: 16384 quads.
inline constexpr int32_t kParticlesPerComponent = 16384;
inline constexpr int32_t kParticleVertices = 4;
inline constexpr int32_t kParticleIndices = 6;

// Writes the particles' quads from vertex 0 and index 0 of the component,
// which must hold 4 vertices and 6 indices for each: a released particle
// gets the object's size (whole units) turned by its angle and moved to its
// position, its tint with its alpha; any other a unit quad at the origin,
// white with alpha 0. The texture rectangle is the picture's, upright.
void buildParticleQuads(MeshComponent& component, std::span<const Particle> particles, Vec2 size, const PictureUv& uv,
                        NativeColorOf nativeColor);

}  // namespace quarix
