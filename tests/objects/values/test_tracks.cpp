// Keyframe track evaluation.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/values/matrix_ops.h"
#include "objects/values/tracks.h"

namespace quarix {
namespace {

// Checks keyframe track evaluation against tables of expected values, a half-way rotation built
// from Euler angles, and a plain scan over the keys. The vector tests pass raw keys and a count
// through evaluateX, which reads back x only, so their keys differ in x alone. Its result starts
// at -99, so a call that writes nothing fails instead of passing as zero. The hinted form takes a
// prepared span and a guess, and has to agree with both the scan and evaluateX.
float evaluateX(const std::vector<Vec3TrackKey>& keys, float time, int32_t flags) {
  Vec3 out{-99, -99, -99};
  evaluateVec3Track(keys.data(), static_cast<int32_t>(keys.size()), &out, time, flags);
  return out.x;
}

TEST(Vec3Track, BlendsNeighbouringKeysByTheirInterval) {
  const std::vector<Vec3TrackKey> unit = {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {20, 0, 0}}};
  const std::vector<Vec3TrackKey> wide = {{0, {0, 0, 0}}, {10, {10, 0, 0}}};
  struct Case {
    const std::vector<Vec3TrackKey>* keys;
    float time;
    int32_t flags;
    float x;
    const char* why;
  };
  // Looping adds one frame after the last key, in which the track blends back to the first. For
  // wide that gives a period of 11, and 10.5 lies half way from 10 back to 0, hence 5. For unit
  // the period is 3, so 3.5 becomes 0.5 and also gives 5.
  const Case cases[] = {
      {&unit, 1.5f, 0, 15, "between keys 1 and 2"},
      {&unit, -3, 0, 0, "before the first key"},
      {&unit, 0, 0, 0, "at the first key"},
      {&unit, 2, 0, 20, "at the last key"},
      {&unit, 2, kTrackLoops, 20, "at the last key, looping"},
      {&unit, 7, 0, 20, "after the last key"},
      {&unit, 3.5f, kTrackLoops, 5, "wraps with a period of 3 frames"},
      {&unit, 2.5f, kTrackLoops, 10, "the frame after the last key blends back to the first"},
      {&unit, 3, kTrackLoops, 0, "last + 1 wraps to the first key"},
      {&wide, 5, 0, 5, "the weight is divided by the key interval"},
      {&wide, 10.5f, kTrackLoops, 5, "wrap segment of one frame"},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(evaluateX(*c.keys, c.time, c.flags), c.x) << c.why;
}

TEST(Vec3Track, EmptyAndSingleKeyTracks) {
  EXPECT_EQ(evaluateX({}, 1, 0), 0.0f);
  EXPECT_EQ(evaluateX({{4, {7, 0, 0}}}, 100, kTrackLoops), 7.0f);
}

TEST(QuatTrack, SlerpsBetweenKeysAndEmptyIsIdentity) {
  // The nines make sure the identity is written by the call and not left over.
  Quat out{9, 9, 9, 9};
  evaluateQuatTrack(nullptr, 0, &out, 3, 0);
  EXPECT_EQ(out.w, 1.0f);
  EXPECT_EQ(out.x, 0.0f);
  const float h = std::sqrt(0.5f);
  const QuatTrackKey keys[] = {{0, {0, 0, 0, 1}}, {4, {0, 0, h, h}}};  // 0 to 90 degrees about z
  evaluateQuatTrack(keys, 2, &out, 2, 0);
  // Frame 2 of 4 is half of the 90 degree turn, so the expected rotation is 45 degrees, given in
  // radians.
  const Quat half = quat::fromEuler(0, 0, 3.14159265f / 4);
  EXPECT_NEAR(out.z, half.z, 1e-5f);
  EXPECT_NEAR(out.w, half.w, 1e-5f);
  evaluateQuatTrack(keys, 2, &out, 9, 0);
  EXPECT_FLOAT_EQ(out.z, h);
}

// The searches that start from a guess (a key every frame, or the key found
// the time before) find what a plain scan finds, whatever the guess.
TEST(Vec3Track, HintedSearchesFindTheScannedSegment) {
  // The slopes are 1, 3 and 5, so a value taken from the wrong segment differs.
  const std::vector<Vec3TrackKey> everyFrame = {{3, {0, 0, 0}}, {4, {1, 0, 0}}, {5, {4, 0, 0}}, {6, {9, 0, 0}}};
  const std::vector<Vec3TrackKey> gaps = {{-5, {0, 0, 0}}, {0, {5, 0, 0}}, {1, {6, 0, 0}}, {9, {2, 0, 0}}};
  // The value a scan for the last key at or before the time gives.
  auto scanned = [](const std::vector<Vec3TrackKey>& keys, float time) {
    // Stopping at the second to last key keeps lo + 1 valid, which needs at least two keys. For
    // gaps at 4.75, lo ends at 2, u is 3.75 / 8 and the result is 4.125.
    size_t lo = 0;
    while (lo + 2 < keys.size() && static_cast<float>(keys[lo + 1].frame) <= time) ++lo;
    const float u = (time - static_cast<float>(keys[lo].frame)) /
                    static_cast<float>(keys[lo + 1].frame - keys[lo].frame);
    return keys[lo].value.x + u * (keys[lo + 1].value.x - keys[lo].value.x);
  };
  for (const auto* keys : {&everyFrame, &gaps}) {
    const TrackSpan<Vec3TrackKey> span = trackSpan(keys->data(), static_cast<int32_t>(keys->size()));
    for (int32_t hint : {-7, 0, 1, 2, 3, 99}) {
      for (float time = span.firstFrame + 0.25f; time < span.lastFrame; time += 0.5f) {
        // A fresh copy for each time, since the call may store the segment it found and the next
        // time would no longer start from the bad guess.
        int32_t kept = hint;
        Vec3 out{};
        evaluateVec3Track(span, &out, time, 0, &kept);
        EXPECT_FLOAT_EQ(out.x, scanned(*keys, time)) << "time " << time << ", hint " << hint;
        EXPECT_FLOAT_EQ(evaluateX(*keys, time, 0), out.x);
      }
    }
  }
  // Times that are not numbers or far out do not break the guess.
  int32_t hint = 0;
  Vec3 out{};
  const TrackSpan<Vec3TrackKey> span = trackSpan(gaps.data(), 4);
  evaluateVec3Track(span, &out, std::nanf(""), kTrackLoops, &hint);
  evaluateVec3Track(span, &out, 3.0e9f, kTrackLoops, &hint);
  // The two frames are 4294967294 apart, more than a 32-bit signed subtraction can hold. The
  // expected weight is 4147483647 / 4294967294, about 0.966.
  const std::vector<Vec3TrackKey> far = {{INT32_MIN + 1, {0, 0, 0}}, {INT32_MAX, {1, 0, 0}}};
  EXPECT_NEAR(evaluateX(far, 2.0e9f, 0), 0.966f, 1e-3f);
}

}  // namespace
}  // namespace quarix
