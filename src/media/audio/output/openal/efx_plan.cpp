/*
 * Translates effect settings into a plan of plain numbers and makes no library calls itself.
 * planEffects() collects a unit from a helper for each enabled effect, multiplies the dry mixes
 * into one gain, and reduces the two pass filters to shelf gains. The helpers convert units and
 * force settings into the library's ranges, so whoever applies the plan can pass the values on.
 */
#include "media/audio/output/openal/efx_plan.h"

#include <AL/al.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>

namespace quarix {
namespace {

// In Hz. The filter curves are sampled at these two points alone, so changing one changes every
// shelf gain worked out from a cutoff.
constexpr float kLowpassReference = 5000.0f;
constexpr float kHighpassReference = 250.0f;

// The named presets, from "generic" on, in the order of their constants.
const EFXEAXREVERBPROPERTIES kPresets[] = {
    EFX_REVERB_PRESET_GENERIC,      EFX_REVERB_PRESET_PADDEDCELL,      EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,     EFX_REVERB_PRESET_LIVINGROOM,      EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM,   EFX_REVERB_PRESET_CONCERTHALL,     EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,        EFX_REVERB_PRESET_HANGAR,          EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,      EFX_REVERB_PRESET_STONECORRIDOR,   EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,       EFX_REVERB_PRESET_CITY,            EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,       EFX_REVERB_PRESET_PLAIN,           EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,    EFX_REVERB_PRESET_UNDERWATER,      EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,        EFX_REVERB_PRESET_PSYCHOTIC,
};
// Presets are looked up by their distance from the generic one, so a missing row would shift those
// after it. This checks the number of rows, not their order.
static_assert(std::size(kPresets) == kReverbPresetPsychotic - kReverbPresetGeneric + 1);

// NaN is caught first because std::clamp would hand it back unchanged.
float clamp(float value, float low, float high) { return std::isnan(value) ? low : std::clamp(value, low, high); }
float unit(float value) { return clamp(value, 0.0f, 1.0f); }

// A second-order response's magnitude at r = f / cutoff.
float secondOrder(float numerator, float r, float resonance) {
  // The floor keeps the division below finite. At the cutoff r is 1 and `a` is 0, so the response
  // is the numerator times q.
  const float q = std::max(resonance, 0.1f);
  const float a = 1.0f - r * r, b = r / q;
  return numerator / std::sqrt(a * a + b * b);
}

// The delay goes from milliseconds to seconds. A slot has one gain, so the three wet mixes are
// averaged: 0.6, 0.3 and 0 give 0.3.
EfxUnit chorus(const AudioEffects& e) {
  return {AL_EFFECT_CHORUS,
          {{AL_CHORUS_RATE, clamp(e.chorusRate, 0.0f, 10.0f)},
           {AL_CHORUS_DEPTH, unit(e.chorusDepth)},
           {AL_CHORUS_FEEDBACK, clamp(e.chorusFeedback, -1.0f, 1.0f)},
           {AL_CHORUS_DELAY, clamp(e.chorusDelay / 1000.0f, 0.0f, AL_CHORUS_MAX_DELAY)}},
          unit((e.chorusWetMix1 + e.chorusWetMix2 + e.chorusWetMix3) / 3.0f)};
}

// Fully wet: planEffects() silences the dry path to match.
EfxUnit distortion(const AudioEffects& e) {
  return {AL_EFFECT_DISTORTION, {{AL_DISTORTION_EDGE, unit(e.distortionLevel)}, {AL_DISTORTION_GAIN, 1.0f}}, 1.0f};
}

// Two taps make the delay: the first at most 0.207 s, the second after it.
EfxUnit echo(const AudioEffects& e) {
  // A delay of 300 ms splits into 0.207 s and 0.093 s. The whole is limited to the sum of both
  // taps' maxima, so anything longer is shortened.
  const float delay = clamp(e.echoDelay / 1000.0f, 0.0f, AL_ECHO_MAX_DELAY + AL_ECHO_MAX_LRDELAY);
  const float first = std::min(delay, AL_ECHO_MAX_DELAY);
  return {AL_EFFECT_ECHO,
          {{AL_ECHO_DELAY, first},
           {AL_ECHO_LRDELAY, std::min(delay - first, AL_ECHO_MAX_LRDELAY)},
           {AL_ECHO_FEEDBACK, clamp(e.echoDecayRatio, 0.0f, AL_ECHO_MAX_FEEDBACK)},
           {AL_ECHO_DAMPING, 0.0f},
           {AL_ECHO_SPREAD, 0.0f}},
          unit(e.echoWetMix)};
}

EfxUnit flanger(const AudioEffects& e) {
  return {AL_EFFECT_FLANGER,
          {{AL_FLANGER_RATE, clamp(e.flangeRate, 0.0f, 10.0f)}, {AL_FLANGER_DEPTH, unit(e.flangeDepth)}},
          unit(e.flangeWetMix)};
}

// A larger room rings longer; damping takes the highs off the tail.
EfxUnit reverb(const AudioEffects& e) {
  // Room size 0 to 1 maps to a decay of 0.1 to 5 s, with 0.5 giving 2.55 s. Damping of 0.5 gives a
  // high-frequency ratio of 0.55.
  return {AL_EFFECT_REVERB,
          {{AL_REVERB_DECAY_TIME, clamp(0.1f + unit(e.reverbRoomSize) * 4.9f, AL_REVERB_MIN_DECAY_TIME, AL_REVERB_MAX_DECAY_TIME)},
           {AL_REVERB_DECAY_HFRATIO, clamp(1.0f - 0.9f * unit(e.reverbDamp), AL_REVERB_MIN_DECAY_HFRATIO, 1.0f)},
           {AL_REVERB_DIFFUSION, unit(e.reverbWidth)},
           {AL_REVERB_GAIN, 1.0f}},
          unit(e.reverbWetMix)};
}

// Values pass through unclamped, so userRoom() has to limit its own beforehand. The slot gain
// stays 1 because the room's level is already among the parameters. The pan vectors are left out,
// as an EfxParameter holds a single float.
EfxUnit environmental(const EFXEAXREVERBPROPERTIES& p) {
  return {AL_EFFECT_EAXREVERB,
          {{AL_EAXREVERB_DENSITY, p.flDensity},
           {AL_EAXREVERB_DIFFUSION, p.flDiffusion},
           {AL_EAXREVERB_GAIN, p.flGain},
           {AL_EAXREVERB_GAINHF, p.flGainHF},
           {AL_EAXREVERB_GAINLF, p.flGainLF},
           {AL_EAXREVERB_DECAY_TIME, p.flDecayTime},
           {AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio},
           {AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio},
           {AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain},
           {AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay},
           {AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain},
           {AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay},
           {AL_EAXREVERB_ECHO_TIME, p.flEchoTime},
           {AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth},
           {AL_EAXREVERB_MODULATION_TIME, p.flModulationTime},
           {AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth},
           {AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF},
           {AL_EAXREVERB_HFREFERENCE, p.flHFReference},
           {AL_EAXREVERB_LFREFERENCE, p.flLFReference},
           {AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor}},
          1.0f};
}

// The members' own room: levels in millibels, diffusion and density in
// percent, each kept within what the library takes.
EFXEAXREVERBPROPERTIES userRoom(const AudioEffects& e) {
  // Starting from the generic preset gives the fields not set below, such as echo, modulation and
  // air absorption, valid values.
  EFXEAXREVERBPROPERTIES p = EFX_REVERB_PRESET_GENERIC;
  p.flDensity = unit(e.sfxDensity / 100.0f);
  p.flDiffusion = unit(e.sfxDiffusion / 100.0f);
  p.flGain = unit(millibelsToGain(e.sfxRoom));
  p.flGainHF = unit(millibelsToGain(e.sfxRoomHf));
  p.flGainLF = unit(millibelsToGain(e.sfxRoomLf));
  p.flDecayTime = clamp(e.sfxDecayTime, AL_EAXREVERB_MIN_DECAY_TIME, AL_EAXREVERB_MAX_DECAY_TIME);
  p.flDecayHFRatio = clamp(e.sfxDecayHfRatio, AL_EAXREVERB_MIN_DECAY_HFRATIO, AL_EAXREVERB_MAX_DECAY_HFRATIO);
  // Unlike the room levels, which stop at a gain of 1, reflections and late reverb may be boosted
  // up to the library's own maxima.
  p.flReflectionsGain = clamp(millibelsToGain(e.sfxReflectionsLevel), 0.0f, AL_EAXREVERB_MAX_REFLECTIONS_GAIN);
  p.flReflectionsDelay = clamp(e.sfxReflectionsDelay, 0.0f, AL_EAXREVERB_MAX_REFLECTIONS_DELAY);
  p.flLateReverbGain = clamp(millibelsToGain(e.sfxReverbLevel), 0.0f, AL_EAXREVERB_MAX_LATE_REVERB_GAIN);
  p.flLateReverbDelay = clamp(e.sfxReverbDelay, 0.0f, AL_EAXREVERB_MAX_LATE_REVERB_DELAY);
  p.flHFReference = clamp(e.sfxHfReference, AL_EAXREVERB_MIN_HFREFERENCE, AL_EAXREVERB_MAX_HFREFERENCE);
  p.flLFReference = clamp(e.sfxLfReference, AL_EAXREVERB_MIN_LFREFERENCE, AL_EAXREVERB_MAX_LFREFERENCE);
  p.flRoomRolloffFactor = clamp(e.sfxRoomRolloffFactor, 0.0f, AL_EAXREVERB_MAX_ROOM_ROLLOFF_FACTOR);
  return p;
}

}  // namespace

// 2000 millibels are 20 dB, a factor of 10 in amplitude: 0 gives 1, -2000 gives 0.1 and -600 about
// 0.5.
float millibelsToGain(float millibels) { return std::pow(10.0f, millibels / 2000.0f); }

float lowpassGainHf(float cutoff, float resonance) {
  // Written as a negation so that NaN is caught too. A low-pass with no cutoff above 0 lets no
  // highs through.
  if (!(cutoff > 0.0f)) return 0.0f;
  // With resonance 1, a cutoff of 5000 Hz gives 1 and one of 2500 Hz gives r = 2 and about 0.28. A
  // resonant peak above 1 is cut to 1.
  return unit(secondOrder(1.0f, kLowpassReference / cutoff, resonance));
}

float highpassGainLf(float cutoff, float resonance) {
  // The opposite of the low-pass: a cutoff of 0 removes nothing.
  if (!(cutoff > 0.0f)) return 1.0f;
  const float r = kHighpassReference / cutoff;
  // The r² numerator makes the curve fall below the cutoff. At 500 Hz and resonance 1, r is 0.5
  // and the gain 0.25 / 0.90, about 0.28.
  return unit(secondOrder(r * r, r, resonance));
}

// Units are added in a fixed order, while the dry gain is a running product: a chorus and an echo
// with dry mixes of 0.5 each leave 0.25.
EfxPlan planEffects(const AudioEffects& e) {
  EfxPlan plan;
  if (e.chorusEnabled) {
    plan.units.push_back(chorus(e));
    plan.dryGain *= unit(e.chorusDryMix);
  }
  if (e.distortionEnabled) {
    plan.units.push_back(distortion(e));
    // The later steps only multiply, so the dry path stays silent whatever else is enabled.
    plan.dryGain = 0.0f;
  }
  if (e.echoEnabled) {
    plan.units.push_back(echo(e));
    plan.dryGain *= unit(e.echoDryMix);
  }
  if (e.flangeEnabled) {
    plan.units.push_back(flanger(e));
    plan.dryGain *= unit(e.flangeDryMix);
  }
  if (e.reverbEnabled) {
    plan.units.push_back(reverb(e));
    plan.dryGain *= unit(e.reverbDryMix);
  }
  if (e.sfxReverbPreset == kReverbPresetUser) {
    plan.units.push_back(environmental(userRoom(e)));
    plan.dryGain *= unit(millibelsToGain(e.sfxDryLevel));
  } else if (e.sfxReverbPreset >= kReverbPresetGeneric && e.sfxReverbPreset <= kReverbPresetPsychotic) {
    // A named preset leaves the dry gain as it is; a value outside the known range adds no unit.
    plan.units.push_back(environmental(kPresets[e.sfxReverbPreset - kReverbPresetGeneric]));
  }
  // A disabled filter keeps its default gain of 1, which leaves that end of the band untouched.
  if (e.lowpassEnabled) plan.gainHf = lowpassGainHf(e.lowpassCutoff, e.lowpassResonance);
  if (e.highpassEnabled) plan.gainLf = highpassGainLf(e.highpassCutoff, e.highpassResonance);
  return plan;
}

}  // namespace quarix
