/*
 * Keeps one state per thread, so seeding one leaves the others' sequences alone.
 */
#include "support/random_generator.h"

namespace quarix {

namespace {
thread_local uint32_t randomState = 1;
}  // namespace

void seedRandomGenerator(uint32_t seed) { randomState = seed; }

int32_t nextRandom15() {
  // Unsigned arithmetic wraps. From state 1 this gives 2745024, and the value returned is 41.
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

}  // namespace quarix
