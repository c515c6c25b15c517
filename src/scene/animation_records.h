#pragma once
// The records of the script classes animation and animation_mixer.

#include <cstddef>
#include <cstdint>

#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

inline constexpr int kMixerSlots = 4;

struct AnimationRecord {
  ObjectHeaderLayout header;
  ScriptString* filename;  // "filename"
  void* motion;            // "MOTION": the Motion in use, null when none is loaded
};

struct AnimationMixerRecord {
  AnimationRecord base;
  AnimationRecord* animations[kMixerSlots];  // "animation0" .. "animation3"
  float amounts[kMixerSlots];                // "amount0" .. "amount3"
  bool dirty;                                // "dirty": set by the setters, cleared by scripts
  bool ownMotion;                            // "OWN_MOTION": MOTION is the mixer's own
};
static_assert(offsetof(AnimationRecord, filename) == sizeof(ObjectHeaderLayout));
static_assert(offsetof(AnimationMixerRecord, animations) == sizeof(AnimationRecord));

}  // namespace quarix
