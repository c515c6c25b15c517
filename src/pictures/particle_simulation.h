#pragma once
// The particles of a particle_effect_2d: how they are made, and one step of
// their life (birth, motion, bounce, wobble, fade and rebirth) by a number
// of layer milliseconds.

#include <cstdint>

#include "pictures/particle_effect_records.h"

namespace quarix {

// A random value in [0, 1).
using ParticleRandom = float (*)();
// The engine's generator, the one srand seeds: its 15-bit value / 32768.
float particleRandom();

// Empties the list and makes `count` particles at the origin. When streaming
// (release mode 0) their births are spread evenly over one life; in bursts
// all are born at once. Then a step of 0 ms readies the unborn ones.
void createParticles(const ParticleSettings& settings, int32_t count, ParticleList& particles);

// One step of `elapsed` milliseconds; a particle that reaches the end of its
// life is reborn, drawing random values in a fixed order.
void updateParticles(const ParticleSettings& settings, int32_t elapsed, ParticleList& particles,
                     ParticleRandom random = particleRandom);

// The member name of the first real setting that is not a finite number,
// or null when all are.
const char* firstNonFiniteSetting(const ParticleSettings& settings);

}  // namespace quarix
