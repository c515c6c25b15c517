// The ray-against-box test of the blockers and what they let through.
#include <gtest/gtest.h>

#include "media/audio/audio_blockers.h"

namespace quarix {
namespace {

// The count is for the segment between the points, not for the endless line through them, so it is
// 0, 1 or 2. The slanted one enters at x = 5, halfway along, and leaves through the top at y = 1,
// two thirds along.
TEST(AudioBlockers, FacesCrossedBetweenTwoPoints) {
  AudioBox box;
  box.low = {5.0f, 0.0f, 0.0f};
  box.high = {7.0f, 1.0f, 3.0f};
  struct Case {
    AudioVector from, to;
    int faces;
    const char* why;
  };
  const Case cases[] = {
      {{0, 0.5f, 1}, {10, 0.5f, 1}, 2, "through the box"},
      {{0, 0.5f, 1}, {6, 0.5f, 1}, 1, "ends inside"},
      {{6, 0.5f, 1}, {6.5f, 0.5f, 2}, 0, "both inside"},
      {{0, 2, 1}, {10, 2, 1}, 0, "passes above"},
      {{0, 0.5f, 1}, {4, 0.5f, 1}, 0, "stops short"},
      {{6, -5, 1}, {6, 5, 1}, 2, "along another axis"},
      {{0, -1, -1}, {10, 2, 4}, 2, "on a slant"},
  };
  for (const Case& c : cases) EXPECT_EQ(facesCrossed(box, c.from, c.to), c.faces) << c.why;
}

// The ray crosses two faces, and each lets through 1 minus the occlusion: 0.5 * 0.5 = 0.25 direct
// and 0.75 * 0.75 = 0.5625 for the reverb.
TEST(AudioBlockers, EachFaceCrossedTakesItsShare) {
  AudioBox box;
  box.high = {1.0f, 2.0f, 2.0f};
  box.directOcclusion = 0.5f;
  box.reverbOcclusion = 0.25f;
  const uint32_t id = addAudioBlocker(box);
  moveAudioBlocker(id, {2.0f, -1.0f, -1.0f});
  const AudioOcclusion through = occlusionBetween({0, 0, 0}, {5, 0, 0});
  EXPECT_FLOAT_EQ(through.direct, 0.25f);
  EXPECT_FLOAT_EQ(through.reverb, 0.5625f);
  EXPECT_FLOAT_EQ(occlusionBetween({0, 0, 0}, {0, 0, 5}).direct, 1.0f);
  // Blockers outlive the local box, so the test takes its own out again; otherwise later occlusion
  // queries would still meet it.
  removeAudioBlocker(id);
  EXPECT_FLOAT_EQ(occlusionBetween({0, 0, 0}, {5, 0, 0}).direct, 1.0f);
}

}  // namespace
}  // namespace quarix
