#pragma once
// The per-thread linear congruential generator shared by the srand and rand
// natives and the seeded image operations, so that a script seeding one sees
// the same sequence in the other: state = state * 214013 + 2531011 (mod 2^32),
// value = bits 16 to 30 of the new state (0..32767). Each thread starts at 1.

#include <cstdint>

namespace quarix {

void seedRandomGenerator(uint32_t seed);
int32_t nextRandom15();

}  // namespace quarix
