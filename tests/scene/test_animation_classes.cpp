// The classes animation and animation_mixer, and the value type bone, as
// the code generator lays them out must be the records the natives read;
// animations load their file's shared motion, and mixers rebuild one of
// their own without ever touching a shared one.
#include <gtest/gtest.h>

#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <cstddef>
#include <string>

#include "common/temp_dir.h"
#include "compiler/jit/jit.h"
#include "compiler/codegen/types.h"
#include "scene/animation_natives.h"
#include "scene3d/bone.h"
#include "scene3d/motion_cache.h"
#include "support/memory.h"
#include "support/text_encoding.h"
#include "types/record_offsets.h"

namespace quarix {

namespace {

// Checks that the C++ records of animations, mixers and bones have the offsets and sizes the
// compiler gives the same types, and that the natives load, measure, save and mix motions through
// those records. The fixture builds the compiler's types for a test; the layout test compares them
// with offsetof and sizeof. The other tests write a one-bone motion file, load it into a record
// and compare motion pointers to tell the cache's shared motion from one a mixer owns. Records are
// zeroed and passed through their init function before use.
class AnimationClassesTest : public ::testing::Test {
protected:
  void SetUp() override {
    gcInit();
    types.beginModule("scene");
    types.pushScope();
    types.declareBuiltinTypes();
    // Offsets and sizes can be asked for only after the declared classes are laid out, so this
    // comes last.
    types.layoutPendingClasses(true);
  }

  Types types;
};

// A member's name as the compiler knows it, with the offset the C++ record gives it.
struct Expected {
  const char* name;
  size_t offset;
};

// Compiled scripts and natives work on the same memory, so a member that moves on one side alone
// would make the other read the wrong bytes.
TEST_F(AnimationClassesTest, RecordsMatchTheCompiledLayouts) {
  const TypeDescriptor* animation = types.typeDescriptor(kClassAnimation);
  const TypeDescriptor* mixer = types.typeDescriptor(kClassAnimationMixer);
  ASSERT_NE(animation, nullptr);
  ASSERT_NE(mixer, nullptr);
  // memberOffset() is compared as a signed number, hence the cast of the unsigned offsetof.
  EXPECT_EQ(test::memberOffset(animation, "filename"), static_cast<int64_t>(offsetof(AnimationRecord, filename)));
  EXPECT_EQ(test::memberOffset(animation, "MOTION"), static_cast<int64_t>(offsetof(AnimationRecord, motion)));
  EXPECT_EQ(types.typeSize(kClassAnimation), sizeof(AnimationRecord));
  // The mixer's own members follow the animation it embeds.
  const Expected mixerMembers[] = {
      {"animation0", offsetof(AnimationMixerRecord, animations)},
      {"animation3", offsetof(AnimationMixerRecord, animations) + 3 * sizeof(void*)},
      {"amount0", offsetof(AnimationMixerRecord, amounts)},
      {"amount3", offsetof(AnimationMixerRecord, amounts) + 3 * sizeof(float)},
      {"dirty", offsetof(AnimationMixerRecord, dirty)},
      {"OWN_MOTION", offsetof(AnimationMixerRecord, ownMotion)},
  };
  // The compiler has separate members where the record has arrays, so the first and last elements
  // are compared. With 8-byte pointers animation3 lies 24 bytes after animation0, and amount3 lies
  // 12 bytes after amount0.
  for (const Expected& member : mixerMembers) {
    EXPECT_EQ(test::memberOffset(mixer, member.name), static_cast<int64_t>(member.offset)) << member.name;
  }
  EXPECT_EQ(types.typeSize(kClassAnimationMixer), sizeof(AnimationMixerRecord));

  const TypeDescriptor* bone = types.typeDescriptor(kTypeBone);
  ASSERT_NE(bone, nullptr);
  const Expected fields[] = {
      {"name", offsetof(Bone, name)},
      {"rotation", offsetof(Bone, rotation)},
      {"position_track", offsetof(Bone, positionTrack)},
      {"scale_track_count", offsetof(Bone, scaleTrackCount)},
      {"children", offsetof(Bone, children)},
      {"base_matrix", offsetof(Bone, baseMatrix)},
      {"matrix", offsetof(Bone, matrix)},
      {"position_bezier_x_count", offsetof(Bone, curves)},
      {"position_bezier_x", offsetof(Bone, curves) + offsetof(BezierCurve, segments)},
      {"scale_bezier_z", offsetof(Bone, curves[kCurveScaleZ].segments)},
  };
  // The curves are an array of structs in C++ and a flat run of members in the compiled type. The
  // first curve's count must therefore sit at the very start of the array, and the segments of the
  // last name checked inside the curve at kCurveScaleZ.
  for (const Expected& field : fields) {
    EXPECT_EQ(test::fieldOffset(bone, field.name), static_cast<int64_t>(field.offset)) << field.name;
  }
  // The size also catches a difference behind the last member compared.
  EXPECT_EQ(types.typeSize(kTypeBone), sizeof(Bone));
}

// One bone with two keys, at frames 1 and 41, between which its first position value goes from 0
// to 100. The length is the distance between the keys: 41 - 1 = 40.
const char* const kWalk =
    "[SegmentNames&Hierarchy]\nhip\tGLOBAL\n[BasePosition]\nhip\t0\t0\t0\t0\t0\t0\t0\n"
    "[hip]\n1\t0\t0\t0\t0\t0\t0\t1\n41\t100\t0\t0\t0\t0\t0\t1\n[EndOfFile]\n";

TEST_F(AnimationClassesTest, AnimationsHoldTheirFilesSharedMotion) {
  test::TempDir dir;
  const std::string path = dir.file("walk.htr");
  test::writeFile(path, kWalk);
  AnimationRecord walk{};
  initAnimation(&walk);
  // A record without a motion has length 0.
  EXPECT_EQ(animationLength(&walk), 0u);
  walk.filename = scriptStringFromUtf8(path.c_str());
  loadAnimationMotion(&walk);
  ASSERT_NE(walk.motion, nullptr);
  EXPECT_EQ(animationLength(&walk), 40u);
  MotionCachePointer entry = getMotion(utf8StringToWide(path));
  EXPECT_EQ(walk.motion, entry->motion()) << "the cache's motion, shared";
  // The record holds a bare pointer into the cache's motion, so the entry must not be purged while
  // records may still use it.
  EXPECT_FALSE(entry->purgeable()) << "kept for the rest of the process";

  const std::string copy = dir.file("copy.htr");
  animationSaveAs(&walk, scriptStringFromUtf8(copy.c_str()));
  EXPECT_NE(test::readFile(copy).find("[hip]\n"), std::string::npos);
  // Without a file name the call has to return quietly; there is nothing to compare afterwards.
  animationSaveAs(&walk, nullptr);

  // A failed load must clear the motion of the earlier file, or the record would go on playing
  // walk.htr under another name.
  walk.filename = scriptStringFromUtf8(dir.file("missing.htr").c_str());
  loadAnimationMotion(&walk);
  EXPECT_EQ(walk.motion, nullptr);
  EXPECT_EQ(animationLength(&walk), 0u);
  animationSaveAs(&walk, scriptStringFromUtf8(dir.file("nothing.htr").c_str()));
  // With no motion to save, nothing can be read back.
  EXPECT_TRUE(test::readFile(dir.file("nothing.htr")).empty());
}

TEST_F(AnimationClassesTest, MixersNeverRebuildASharedMotion) {
  test::TempDir dir;
  const std::string path = dir.file("walk.htr");
  test::writeFile(path, kWalk);
  AnimationRecord walk{};
  initAnimation(&walk);
  walk.filename = scriptStringFromUtf8(path.c_str());
  loadAnimationMotion(&walk);
  ASSERT_NE(walk.motion, nullptr);
  // Kept to tell later whether the mixer works on this motion or on one of its own.
  auto* shared = static_cast<Motion*>(walk.motion);

  AnimationMixerRecord mixer{};
  initAnimationMixer(&mixer);
  EXPECT_FALSE(mixer.dirty);
  markMixerDirty(&mixer);
  EXPECT_TRUE(mixer.dirty);
  mixer.animations[0] = &walk;
  mixer.amounts[0] = 1.0f;
  // The clip is 40 long, so position 20 is halfway: 0 + (100 - 0) * 20 / 40 = 50 mm, which the
  // bone's matrix holds as 5.0.
  updateAnimationMixer(&mixer, 20.0f, false);
  ASSERT_TRUE(mixer.ownMotion);
  auto* own = static_cast<Motion*>(mixer.base.motion);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(animationLength(&mixer.base), 40u);
  ASSERT_EQ(own->bones.size(), 1u);
  EXPECT_FLOAT_EQ(own->bones[0]->matrix.m[12], 5.0f) << "at 20 of 40: half of 100 mm";

  // A mixer given a file takes the file's motion; its next update makes a
  // motion of its own again instead of emptying the shared one.
  mixer.base.filename = walk.filename;
  loadAnimationMotion(&mixer.base);
  // The mixer's record now points at the cache's motion, the state in which rebuilding in place
  // would damage walk as well.
  EXPECT_EQ(mixer.base.motion, shared);
  updateAnimationMixer(&mixer, 10.0f, false);
  EXPECT_NE(mixer.base.motion, shared);
  ASSERT_EQ(shared->bones.size(), 1u) << "the shared motion keeps its bones";
  // Both keys of the file are still there, so the shared tracks were not touched either.
  EXPECT_EQ(shared->bones[0]->positionTrackCount, 2);

  // A mixer among its own slots adds nothing.
  mixer.animations[1] = &mixer.base;
  mixer.amounts[1] = 1.0f;
  updateAnimationMixer(&mixer, 10.0f, false);
  // The one bone is the one that walk supplies through slot 0.
  EXPECT_EQ(static_cast<Motion*>(mixer.base.motion)->bones.size(), 1u);
  destroyAnimationMixer(&mixer);
  // The pointer is cleared, so the record does not keep the address of a motion that is gone.
  EXPECT_EQ(mixer.base.motion, nullptr);
}

}  // namespace
}  // namespace quarix
