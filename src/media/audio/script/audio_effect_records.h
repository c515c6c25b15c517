#pragma once
// The record of "audio_effect" as the code generator lays it out: the
// "audio" record, then the effect members in declaration order, which is
// the order of AudioEffects' fields.

#include <cstddef>

#include "media/audio/audio_effects.h"
#include "media/audio/script/audio_records.h"

namespace quarix {

struct AudioEffectRecord {
  AudioRecord audio;
  void* origUpdateCallback;  // "ORIG_UPDATE_CALLBACK": declared, not used
  AudioEffects effects;      // "chorus_enabled" .. "sfxreverb_lfreference"
  void* units[8];            // "CHORUS_DSP" .. "SFXREVERB_DSP": declared, not used
};
static_assert(offsetof(AudioEffectRecord, effects) == sizeof(AudioRecord) + sizeof(void*));
static_assert(offsetof(AudioEffects, sfxLfReference) + sizeof(float) == sizeof(AudioEffects));

// Whether an "audio" record is an audio_effect (or of a class derived from
// it): its effect members then reach its player every frame.
bool isAudioEffectRecord(const AudioRecord* record);

}  // namespace quarix
