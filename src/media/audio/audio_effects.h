#pragma once
// The settings of the effect units a player's sound goes through: chorus,
// distortion, echo, flanger, high-pass, low-pass, reverb and the
// environmental reverb with its named presets. Each unit is off until
// enabled (the environmental reverb: until a preset other than "off" is
// chosen). The values are those scripts set, with their defaults here.

#include <cstdint>

namespace quarix {

// The environmental reverb's presets, in the order of their constants.
enum AudioReverbPreset : int32_t {
  kReverbPresetOff = 0,
  kReverbPresetUser = 1,  // the members' own values
  kReverbPresetGeneric = 2,
  // ... the named rooms, through kReverbPresetPsychotic
  kReverbPresetPsychotic = 27,
};

struct AudioEffects {
  bool chorusEnabled = false;
  float chorusDryMix = 0.5f, chorusWetMix1 = 0.5f, chorusWetMix2 = 0.5f, chorusWetMix3 = 0.5f;
  float chorusDelay = 40.0f;  // milliseconds
  float chorusRate = 0.8f;    // Hz
  float chorusDepth = 0.03f;
  float chorusFeedback = 0.0f;

  bool distortionEnabled = false;
  float distortionLevel = 0.5f;

  bool echoEnabled = false;
  float echoDelay = 500.0f;  // milliseconds
  float echoDecayRatio = 0.5f;
  float echoDryMix = 1.0f, echoWetMix = 1.0f;

  bool flangeEnabled = false;
  float flangeDryMix = 0.45f, flangeWetMix = 0.55f;
  float flangeDepth = 1.0f;
  float flangeRate = 0.1f;  // Hz

  bool highpassEnabled = false;
  float highpassCutoff = 5000.0f;  // Hz
  float highpassResonance = 1.0f;

  bool lowpassEnabled = false;
  float lowpassCutoff = 5000.0f;  // Hz
  float lowpassResonance = 1.0f;

  bool reverbEnabled = false;
  float reverbRoomSize = 0.5f, reverbDamp = 0.5f;
  float reverbWetMix = 0.33f, reverbDryMix = 0.66f;
  float reverbWidth = 1.0f;

  int32_t sfxReverbPreset = kReverbPresetOff;
  // Levels in millibels, times in seconds, diffusion and density in
  // percent, references in Hz.
  float sfxDryLevel = 0.0f, sfxRoom = 0.0f, sfxRoomHf = 0.0f;
  float sfxRoomRolloffFactor = 10.0f;
  float sfxDecayTime = 1.0f, sfxDecayHfRatio = 0.5f;
  float sfxReflectionsLevel = -10000.0f, sfxReflectionsDelay = 0.02f;
  float sfxReverbLevel = 0.0f, sfxReverbDelay = 0.04f;
  float sfxDiffusion = 100.0f, sfxDensity = 100.0f;
  float sfxHfReference = 5000.0f;
  float sfxRoomLf = 0.0f;
  float sfxLfReference = 250.0f;

  bool operator==(const AudioEffects&) const = default;
};

}  // namespace quarix
