#pragma once
// What particle_effect_2d does to its record: the constructor and
// destructor, the rebuild when count is assigned, and the render callback
// that steps the particles by the layer's elapsed milliseconds and builds
// their quads.

#include <cstdint>

#include "pictures/particle_effect_records.h"

namespace quarix {

// The most particles one effect makes; a count beyond it is cut to it.
inline constexpr int32_t kMostParticles = 65000;

// "C1": the image's initialiser, then the defaults and 100 particles.
void initParticleEffect(ParticleEffectRecord* object);
// "D1": the particles, then what the image destructor frees.
void destroyParticleEffect(ParticleEffectRecord* object);
// On-set of count: cut it to 0 .. 65000 (logged when cut) and make the
// particles anew.
void particleEffectOnSetCount(ParticleEffectRecord* object);
// RENDER_CALLBACK: 0 draws, -1 draws nothing.
int32_t drawParticleEffect(VisobjRecord* object);

}  // namespace quarix
