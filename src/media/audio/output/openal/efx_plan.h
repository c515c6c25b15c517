#pragma once
// How a player's effect settings become the sound library's effects: one
// effect (in an auxiliary slot fed by a send of the voice) per enabled
// chorus, distortion, echo, flanger, reverb and environmental reverb, and
// one filter on the direct path and the sends for the high-pass, the
// low-pass and the units' dry mixes. The units are heard side by side:
// each adds its wet sound, and the dry path keeps the product of their dry
// mixes (a distortion has none: it replaces the sound).

#include <vector>

#include "media/audio/audio_effects.h"

namespace quarix {

struct EfxParameter {
  int name;  // the library's parameter enum
  float value;
};

struct EfxUnit {
  int type;  // the library's effect type enum
  std::vector<EfxParameter> parameters;
  float slotGain;  // the unit's wet mix
};

struct EfxPlan {
  std::vector<EfxUnit> units;
  // The direct path's filter: a band pass whose low and high shelves are
  // the high-pass and the low-pass; gain is the dry mix.
  float dryGain = 1.0f;
  float gainLf = 1.0f;
  float gainHf = 1.0f;
};

EfxPlan planEffects(const AudioEffects& effects);

// A second-order filter's gain at the shelves' reference frequencies
// (5 kHz for the low-pass, 250 Hz for the high-pass).
float lowpassGainHf(float cutoff, float resonance);
float highpassGainLf(float cutoff, float resonance);
// Millibels to a gain factor.
float millibelsToGain(float millibels);

}  // namespace quarix
