// The animation mixer's arithmetic: lengths weighted by amount, each
// motion posed at its share of the time, bone matrices summed by name.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "scene3d/motion_keys.h"
#include "scene3d/motion_mixer.h"
#include "support/memory.h"

namespace quarix {
namespace {

class MotionMixerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }
};

// A keyed motion whose bones move along x by their frame: at time t a
// bone's matrix translates by (offset + t, 0, 0), up to `length`.
std::unique_ptr<Motion> sliding(std::initializer_list<const char*> names, int32_t length, float offset) {
  auto motion = std::make_unique<Motion>();
  motion->kind = kMotionKeyed;
  motion->length = static_cast<float>(length);
  for (const char* name : names) {
    Bone* bone = motion->addBone();
    bone->name = scriptStringFromUtf8(name);
    bone->rotation = {0, 0, 0, 1};
    bone->position = {offset, 0, 0};
    std::vector<Vec3TrackKey> keys{{0, {0, 0, 0}}, {length, {static_cast<float>(length), 0, 0}}};
    assignTrack(bone->positionTrack, bone->positionTrackCount, keys);
  }
  motion->buildHierarchy();
  return motion;
}

TEST_F(MotionMixerTest, OneMotionAtFullAmountIsItself) {
  std::unique_ptr<Motion> walk = sliding({"hip", "knee"}, 100, 0.0f);
  Motion mixed;
  const std::array<MixerInput, 4> inputs{{{walk.get(), 1.0f}, {nullptr, 1.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}}};
  mixMotions(mixed, inputs, 50.0f, false);
  EXPECT_EQ(mixed.kind, kMotionMixed);
  EXPECT_EQ(mixed.length, 100.0f);
  EXPECT_EQ(walk->time, 50.0f);
  ASSERT_EQ(mixed.bones.size(), 2u);
  EXPECT_EQ(mixed.root, mixed.bones[0]);
  for (size_t i = 0; i < 2; ++i) {
    for (int e = 0; e < 16; ++e) EXPECT_EQ(mixed.bones[i]->matrix.m[e], walk->bones[i]->matrix.m[e]) << e;
    EXPECT_FALSE(mixed.bones[i]->matrix.identity);
    // Only names and matrices: no tracks, links or parent names.
    EXPECT_EQ(mixed.bones[i]->positionTrack, nullptr);
    EXPECT_EQ(mixed.bones[i]->parent, nullptr);
    EXPECT_TRUE(isEmptyString(mixed.bones[i]->parentName));
  }
  EXPECT_EQ(mixed.findBone(u"knee"), mixed.bones[1]);
}

TEST_F(MotionMixerTest, AmountsWeighTimesAndMatrices) {
  std::unique_ptr<Motion> first = sliding({"hip", "knee"}, 100, 0.0f);
  std::unique_ptr<Motion> second = sliding({"knee", "tail"}, 50, 10.0f);
  Motion mixed;
  const std::array<MixerInput, 4> inputs{{{first.get(), 0.5f}, {second.get(), 0.5f}, {nullptr, 0}, {nullptr, 0}}};
  mixMotions(mixed, inputs, 30.0f, false);
  EXPECT_EQ(mixed.length, 75.0f);
  EXPECT_FLOAT_EQ(first->time, 40.0f);
  EXPECT_FLOAT_EQ(second->time, 20.0f);
  ASSERT_EQ(mixed.bones.size(), 3u);
  // hip only in the first: half of its matrix, the last row included.
  EXPECT_FLOAT_EQ(mixed.bones[0]->matrix.m[12], 20.0f);
  EXPECT_FLOAT_EQ(mixed.bones[0]->matrix.m[15], 0.5f);
  // knee in both: 0.5 of (40) + 0.5 of (10 + 20).
  EXPECT_FLOAT_EQ(mixed.bones[1]->matrix.m[12], 35.0f);
  EXPECT_FLOAT_EQ(mixed.bones[1]->matrix.m[15], 1.0f);
  // tail only in the second, after the first's bones.
  EXPECT_EQ(toUtf8OrEmpty(mixed.bones[2]->name), "tail");
  EXPECT_FLOAT_EQ(mixed.bones[2]->matrix.m[12], 15.0f);

  // Every update starts again from nothing.
  const std::array<MixerInput, 4> onlySecond{{{nullptr, 0}, {second.get(), 1.0f}, {nullptr, 0}, {nullptr, 0}}};
  mixMotions(mixed, onlySecond, 25.0f, false);
  EXPECT_EQ(mixed.length, 50.0f);
  ASSERT_EQ(mixed.bones.size(), 2u);
  EXPECT_EQ(mixed.findBone(u"hip"), nullptr);
  EXPECT_FLOAT_EQ(mixed.bones[0]->matrix.m[12], 35.0f);
}

TEST_F(MotionMixerTest, WithoutALengthEveryMotionShowsItsStart) {
  std::unique_ptr<Motion> walk = sliding({"hip"}, 100, 0.0f);
  Motion mixed;
  // All amounts 0: the summed length is 0 and time / 0 means nothing.
  const std::array<MixerInput, 4> inputs{{{walk.get(), 0.0f}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}}};
  mixMotions(mixed, inputs, 30.0f, true);
  EXPECT_EQ(mixed.length, 0.0f);
  EXPECT_EQ(walk->time, 0.0f);
  ASSERT_EQ(mixed.bones.size(), 1u);
  EXPECT_EQ(mixed.bones[0]->matrix.m[0], 0.0f) << "weighted by its amount, 0";
  Motion empty;
  const std::array<MixerInput, 4> none{};
  mixMotions(empty, none, 1.0f, false);
  EXPECT_EQ(empty.root, nullptr);
  EXPECT_TRUE(empty.bones.empty());
}

}  // namespace
}  // namespace quarix
