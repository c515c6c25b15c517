// Packaged motions written by the generator of motion_fixtures.h and read
// back, their curves decoded, and damaged ones refused with their texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "motion_fixtures.h"
#include "scene3d/bezier.h"
#include "scene3d/motion_keys.h"
#include "scene3d/package_motion.h"
#include "support/memory.h"

namespace quarix {
namespace {

using namespace motion_ids;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class PackageMotionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }

  static std::unique_ptr<Motion> read(const std::vector<uint8_t>& bytes) {
    return std::unique_ptr<Motion>(readPackageMotion(bytes.data(), static_cast<uint32_t>(bytes.size())));
  }
  // The text the read throws, or "" when it reads.
  static std::string thrown(const std::vector<uint8_t>& bytes) {
    try {
      read(bytes);
    } catch (const MotionReadError& error) {
      return error.what();
    }
    return "";
  }
};

std::string name(const Bone* bone) { return toUtf8OrEmpty(bone->name); }

TEST_F(PackageMotionTest, EveryElementReadsIntoTheMotion) {
  for (const bool inPackage : {false, true}) {
    const test::MotionPackage sample = test::sampleMotionPackage();
    std::unique_ptr<Motion> motion = read(inPackage ? sample.asPackage() : sample.bytes());
    ASSERT_NE(motion, nullptr) << inPackage;
    EXPECT_EQ(motion->kind, kMotionKeyed);
    ASSERT_EQ(motion->bones.size(), 2u);
    const Bone& hip = *motion->bones[0];
    const Bone& knee = *motion->bones[1];
    EXPECT_EQ(name(&hip), "hip") << "names are lower-cased";
    EXPECT_TRUE(isEmptyString(hip.parentName));
    EXPECT_EQ(name(&knee), "knee");
    EXPECT_EQ(toUtf8OrEmpty(knee.parentName), "hip");
    EXPECT_EQ(hip.position.z, 3.0f);
    EXPECT_EQ(hip.rotation.w, 1.0f);
    EXPECT_EQ(hip.scale.y, 1.0f);

    // Position keys at 2 and 6; rotation keys at 0 (before any key rotation:
    // the identity) and 6; one scale key.
    ASSERT_EQ(hip.positionTrackCount, 2);
    EXPECT_EQ(hip.positionTrack[0].frame, 2);
    EXPECT_EQ(hip.positionTrack[0].value.x, 0.5f);
    EXPECT_EQ(hip.positionTrack[1].frame, 6);
    ASSERT_EQ(hip.rotationTrackCount, 2);
    EXPECT_EQ(hip.rotationTrack[0].frame, 0);
    EXPECT_EQ(hip.rotationTrack[0].value.w, 1.0f);
    EXPECT_EQ(hip.rotationTrack[1].value.y, 0.6f);
    ASSERT_EQ(hip.scaleTrackCount, 1);
    EXPECT_EQ(hip.scaleTrack[0].value.z, 2.0f);
    // The key position carries over to the next bone.
    ASSERT_EQ(knee.positionTrackCount, 1);
    EXPECT_EQ(knee.positionTrack[0].value.x, 0.5f);
    EXPECT_EQ(knee.rotationTrackCount, 0);

    // Curves: x of one segment (32 bytes) with its own end point; y with
    // equal x bounds (scale 1 in x); z of two segments sharing a point.
    const BezierCurve& x = knee.curves[kCurvePositionX];
    ASSERT_EQ(x.count, 1);
    EXPECT_EQ(x.segments[0].p3.x, 9.0f);
    EXPECT_EQ(x.segments[0].p3.y, 40.0f);
    const BezierCurve& y = knee.curves[kCurvePositionY];
    ASSERT_EQ(y.count, 1);
    EXPECT_EQ(y.segments[0].p2.x, 12.0f) << "10 + 2";
    EXPECT_FLOAT_EQ(y.segments[0].p3.y, 1.0f);
    const BezierCurve& z = knee.curves[kCurvePositionZ];
    ASSERT_EQ(z.count, 2);
    EXPECT_EQ(z.segments[0].p3.x, 12.0f);
    EXPECT_EQ(z.segments[1].p0.x, 12.0f);
    EXPECT_EQ(z.segments[1].p3.x, 20.0f);
    EXPECT_EQ(knee.curves[kCurveRotationX].count, 1);
    // The longest of keys and curve ends.
    EXPECT_EQ(motion->length, 20.0f);

    // All three position curves: the position comes from them; a lone
    // rotation curve does not replace the rotation track.
    const Vec3 at = boneSamplePosition(knee, 15.0f, false);
    EXPECT_FLOAT_EQ(at.x, 40.0f) << "after the x curve's end";
    EXPECT_FLOAT_EQ(at.y, 1.0f) << "after the y curve's end";
    EXPECT_FLOAT_EQ(at.z, 5.0f);
    EXPECT_EQ(boneSampleRotation(knee, 1.0f, false).w, 1.0f);
  }
}

TEST_F(PackageMotionTest, DamagedMotionsAreRefusedWithTheirTexts) {
  struct Case {
    const char* what;
    test::MotionPackage bytes;
    const char* thrown;
  };
  auto boneWith = [](auto fill) {
    test::MotionPackage p;
    p.begin(kEntry).begin(kMotion).begin(kBone).text(kName, "b");
    fill(p);
    p.end().end().end();
    return p;
  };
  std::vector<Case> cases;
  cases.push_back({"another first resource", test::MotionPackage().begin(0x612E).end(),
                   "First resource is not a package\n"});
  cases.push_back({"nothing at all", test::MotionPackage(), "File corrupted"});
  cases.push_back({"a vec3 of 8 bytes", boneWith([](test::MotionPackage& p) { p.floats(kPosition, {1, 2}); }),
                   "File corrupted"});
  cases.push_back({"an empty vec3 last", boneWith([](test::MotionPackage& p) { p.floats(kScale, {}); }),
                   "File corrupted"});
  cases.push_back({"a quaternion of 12 bytes",
                   boneWith([](test::MotionPackage& p) { p.floats(kKeyRotation, {1, 2, 3}); }), "File corrupted"});
  cases.push_back({"a curve of 19 bytes",
                   boneWith([](test::MotionPackage& p) { p.raw(kCurves[0], std::vector<uint8_t>(19, 0)); }),
                   "Read past EOF"});
  cases.push_back({"a NaN key", boneWith([](test::MotionPackage& p) { p.floats(kKeyPosition, {0, kNan, 0}); }),
                   "non-finite value"});
  cases.push_back({"an infinite rest rotation",
                   boneWith([](test::MotionPackage& p) {
                     p.floats(kRotation, {0, 0, 0, kInfinity});
                   }),
                   "non-finite value"});
  cases.push_back({"a curve with NaN bounds",
                   boneWith([](test::MotionPackage& p) { p.curve(kCurves[3], 0, kNan, 0, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}); }),
                   "non-finite value"});
  cases.push_back({"a curve whose bounds span more than a float",
                   boneWith([](test::MotionPackage& p) { p.curve(kCurves[3], -3e38f, 3e38f, 0, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}); }),
                   "non-finite value"});
  cases.push_back({"a frame past 32 bits",
                   boneWith([](test::MotionPackage& p) { p.uint(kPositionKey, uint64_t{1} << 33); }), "File corrupted"});
  cases.push_back({"an unsigned element of 9 bytes",
                   boneWith([](test::MotionPackage& p) { p.raw(kRotationKey, std::vector<uint8_t>(9, 1)); }),
                   "File corrupted"});
  for (const Case& c : cases) EXPECT_EQ(thrown(c.bytes.bytes()), c.thrown) << c.what;

  // Cut anywhere, the sample is refused or read, never read past its end.
  const std::vector<uint8_t> whole = test::sampleMotionPackage().bytes();
  for (size_t length = 0; length < whole.size(); ++length) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_NE(thrown(cut), "") << "cut at " << length;
  }
}

TEST_F(PackageMotionTest, CurvesAreCheckedBeforeTheirSegmentsAreMade) {
  // A payload stated longer than the input is refused before anything is
  // allocated for its segments (a terabyte here: it used to be tried).
  const std::vector<uint8_t> few(64, 0);
  EbmlInput input(few.data(), few.size());
  EbmlContext context;
  context.input = &input;
  std::string text;
  try {
    decodeBezierCurve(context, uint64_t{1} << 40);
  } catch (const MotionReadError& error) {
    text = error.what();
  }
  EXPECT_EQ(text, "Read past EOF");

  // Exactly the bounds and one point: no segment.
  EbmlInput bounds(few.data(), 20);
  context.input = &bounds;
  const BezierCurve none = decodeBezierCurve(context, 20);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.segments, nullptr);
}

TEST_F(PackageMotionTest, ValueElementsCheckTheirSizes) {
  const std::vector<uint8_t> bytes(16, 0);
  EbmlInput input(bytes.data(), bytes.size());
  EbmlContext context;
  context.input = &input;
  Vec3 v{9, 9, 9};
  Quat q{9, 9, 9, 9};
  EXPECT_EQ(readVec3Element(context, 12, v), 0);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(readQuatElement(context, 12, q), -1);
  EXPECT_EQ(context.error, kEbmlMalformed);
  EXPECT_EQ(readVec3Element(context, 12, v), -1) << "a reader in error reads nothing";
  EXPECT_EQ(q.x, 9.0f);
}

}  // namespace
}  // namespace quarix
