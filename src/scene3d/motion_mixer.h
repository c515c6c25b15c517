#pragma once
// The animation mixer's arithmetic: a motion of its own rebuilt from up to
// four motions, each posed at its share of the time and weighted by its
// amount.

#include <span>

#include "scene3d/motion.h"

namespace quarix {

struct MixerInput {
  Motion* motion;  // null: the slot is ignored
  float amount;
};

// Rebuilds `mixed` (kind 6): its length is the sum of each motion's length
// times its amount; each motion is evaluated at time / that length times its
// own length (0 while the sum is 0), and each of its bones adds amount times
// its matrix to the mixed bone of its name, made in the order first met.
// The mixed bones carry only names and matrices; the previous ones are freed.
void mixMotions(Motion& mixed, std::span<const MixerInput> inputs, float time, bool looping);

}  // namespace quarix
