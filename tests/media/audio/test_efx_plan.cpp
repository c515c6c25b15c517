// How effect settings become the sound library's units and filters.
#include <gtest/gtest.h>

#include <AL/efx.h>

#include <cmath>

#include "media/audio/output/openal/efx_plan.h"

namespace quarix {
namespace {

// The expected gains fit a second-order filter whose quality is the resonance, measured at 5000 Hz
// for the low-pass. With r = 5000 / cutoff the gain is 1 / sqrt((1 - r²)² + r²) at a resonance of
// 1: a cutoff of 2500 has r = 2 and gives 1 / sqrt(9 + 4) = 0.277. At 20000 this would be slightly
// above 1, and the gain is capped there.
TEST(EfxPlan, FilterGainsFollowTheCutoff) {
  struct Case {
    float cutoff, resonance, lowpassHf, highpassLf;
    const char* why;
  };
  const Case cases[] = {
      {5000.0f, 1.0f, 1.0f, 0.0025f, "at the low-pass reference a resonance of 1 passes it whole"},
      {2500.0f, 1.0f, 0.277f, 0.0101f, "an octave below the reference"},
      {500.0f, 1.0f, 0.0101f, 0.277f, "well below it"},
      {20000.0f, 1.0f, 1.0f, 0.0002f, "far above both references"},
      {0.0f, 1.0f, 0.0f, 1.0f, "no cutoff: the low-pass passes nothing, the high-pass everything"},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(lowpassGainHf(c.cutoff, c.resonance), c.lowpassHf, 0.002f) << c.why;
    EXPECT_NEAR(highpassGainLf(c.cutoff, c.resonance), c.highpassLf, 0.002f) << c.why;
  }
  // A hundred millibels are one decibel, so -2000 is -20 dB, a tenth of the amplitude.
  EXPECT_NEAR(millibelsToGain(-2000.0f), 0.1f, 1e-6f);
  EXPECT_NEAR(millibelsToGain(0.0f), 1.0f, 1e-6f);
}

// The low-pass adds no unit of its own: it shows only in gainHf, the same 0.277 as above for 2500
// Hz, while gainLf stays 1.
TEST(EfxPlan, EnabledUnitsInOrderWithTheProductOfTheirDryMixes) {
  EXPECT_TRUE(planEffects(AudioEffects{}).units.empty());
  AudioEffects effects;
  effects.echoEnabled = true;
  effects.echoDryMix = 0.5f;
  effects.echoDelay = 500.0f;
  effects.reverbEnabled = true;
  effects.sfxReverbPreset = kReverbPresetPsychotic;
  effects.lowpassEnabled = true;
  effects.lowpassCutoff = 2500.0f;
  const EfxPlan plan = planEffects(effects);
  ASSERT_EQ(plan.units.size(), 3u);
  EXPECT_EQ(plan.units[0].type, AL_EFFECT_ECHO);
  EXPECT_EQ(plan.units[1].type, AL_EFFECT_REVERB);
  EXPECT_EQ(plan.units[2].type, AL_EFFECT_EAXREVERB);
  EXPECT_NEAR(plan.dryGain, 0.5f * 0.66f, 1e-6f);
  EXPECT_NEAR(plan.gainHf, 0.277f, 0.002f);
  EXPECT_EQ(plan.gainLf, 1.0f);
  // The echo's half second is two taps: the first as long as it can be.
  float first = 0.0f, second = 0.0f;
  // The taps are looked up by name, so the order of the parameters does not matter; one that is
  // missing stays 0 and fails the checks below.
  for (const EfxParameter& p : plan.units[0].parameters) {
    if (p.name == AL_ECHO_DELAY) first = p.value;
    if (p.name == AL_ECHO_LRDELAY) second = p.value;
  }
  EXPECT_NEAR(first, AL_ECHO_MAX_DELAY, 1e-6f);
  EXPECT_NEAR(first + second, 0.5f, 1e-6f);
  // A distortion replaces the sound; an unknown preset adds nothing.
  AudioEffects distorted;
  distorted.distortionEnabled = true;
  distorted.sfxReverbPreset = 99;
  EXPECT_EQ(planEffects(distorted).dryGain, 0.0f);
  EXPECT_EQ(planEffects(distorted).units.size(), 1u);
}

}  // namespace
}  // namespace quarix
