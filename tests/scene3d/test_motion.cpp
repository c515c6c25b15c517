// Motions posed, blended and linked, against values motion_reference.py
// computes on its own in double precision: Euler conversions, spherical
// blends, Bezier curve values and the matrices of small skeletons.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objects/values/matrix_ops.h"
#include "scene3d/bezier.h"
#include "scene3d/bone.h"
#include "scene3d/motion.h"
#include "scene3d/motion_math.h"
#include "log_capture.h"
#include "support/log.h"
#include "support/memory.h"

namespace quarix {
namespace {

// Checks posing, blending and linking of motions against tables in motion_reference.inc, whose
// rows take the struct types declared before it is included. Tests with numbers to match go
// through fixtureMotion, which turns a bone table into a Motion, links it and computes its base
// matrices. They then evaluate or blend it and compare every matrix element within kTolerance.
// Tests of linking use namedBones instead, which leaves the motion unlinked so that buildHierarchy
// runs under the test's own eye. MotionLog adds a log capture, because the warnings and their
// order are part of what linking must produce.
struct EulerCase {
  std::array<float, 3> angles;
  std::array<float, 4> quaternion;
  // Kept apart from angles because one rotation has several Euler triples, so the conversion back
  // need not return the triple that went in.
  std::array<float, 3> back;
};
struct SlerpCase {
  std::array<float, 4> a, b;
  float t;
  std::array<float, 4> expected;
};
struct CurveCase {
  float t;
  float value;
};
// One bone of a skeleton table. The parent is given by name and resolved only by buildHierarchy,
// and an empty key vector becomes a null track with count 0.
struct FixtureBone {
  const char16_t* name;
  const char16_t* parent;
  std::array<float, 3> position;
  std::array<float, 4> rotation;
  std::vector<Vec3TrackKey> positionKeys;
  std::vector<QuatTrackKey> rotationKeys;
};
struct PoseCase {
  int32_t kind;
  float time;
  bool looping;
  // One matrix per bone, in the order of the motion's bones; the test indexes both with the same
  // i.
  std::vector<std::array<float, 16>> matrices;
};
struct BlendCase {
  float myTime, theirTime, a, b;
  std::vector<std::array<float, 16>> matrices;
};

#include "motion_reference.inc"

// An absolute bound, not a relative one. From 256 upwards neighbouring floats are about 3.05e-5
// apart, so an expected value that large would have to match exactly.
constexpr float kTolerance = 2e-5f;

class MotionTest : public ::testing::Test {
protected:
  // Runs once per suite, before its first test. MotionLog inherits it, so gcInit is called again
  // when both suites run in one process.
  static void SetUpTestSuite() { gcInit(); }
};

// Gives a bone a track array of its own, since the table's vectors keep theirs. Keys are copied as
// raw bytes, so a key type has to stay trivially copyable.
template <typename Keys>
auto* copyKeys(const Keys& keys) {
  using Key = typename Keys::value_type;
  // The cast is needed because both returns must deduce the same pointer type for auto*.
  if (keys.empty()) return static_cast<Key*>(nullptr);
  auto* made = static_cast<Key*>(trackedMalloc(keys.size() * sizeof(Key), "tests"));
  std::memcpy(static_cast<void*>(made), keys.data(), keys.size() * sizeof(Key));
  return made;
}

// N is deduced from the table, so the loop covers every row and bone i of the motion is row i of
// the table.
template <size_t N>
std::unique_ptr<Motion> fixtureMotion(const FixtureBone (&bones)[N], int32_t kind) {
  auto motion = std::make_unique<Motion>();
  motion->kind = kind;
  for (const FixtureBone& source : bones) {
    Bone* bone = motion->addBone();
    bone->name = scriptStringFromWide(source.name);
    bone->parentName = scriptStringFromWide(source.parent);
    bone->position = {source.position[0], source.position[1], source.position[2]};
    bone->rotation = {source.rotation[0], source.rotation[1], source.rotation[2], source.rotation[3]};
    bone->positionTrackCount = static_cast<int32_t>(source.positionKeys.size());
    bone->positionTrack = copyKeys(source.positionKeys);
    bone->rotationTrackCount = static_cast<int32_t>(source.rotationKeys.size());
    bone->rotationTrack = copyKeys(source.rotationKeys);
  }
  // Linking comes after all bones are added because parents are found by name and may stand later
  // in the table. The base matrices come last, once the parent links exist.
  motion->buildHierarchy();
  motion->computeBaseMatrices();
  return motion;
}

void expectMatrix(const Mat4& actual, const std::array<float, 16>& expected, const std::string& what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected[i], kTolerance) << what << " element " << i;
}

// Compares components, not rotations: q and -q turn the same way, yet -q fails here, so the sign
// of the results is fixed too.
void expectQuat(const Quat& q, const std::array<float, 4>& expected, const std::string& what) {
  EXPECT_NEAR(q.x, expected[0], kTolerance) << what;
  EXPECT_NEAR(q.y, expected[1], kTolerance) << what;
  EXPECT_NEAR(q.z, expected[2], kTolerance) << what;
  EXPECT_NEAR(q.w, expected[3], kTolerance) << what;
}

TEST_F(MotionTest, EulerAnglesConvertBothWays) {
  for (const EulerCase& c : kEulerCases) {
    const std::string what = std::to_string(c.angles[0]) + " " + std::to_string(c.angles[1]) + " " +
                             std::to_string(c.angles[2]);
    expectQuat(quat::fromEuler(c.angles[0], c.angles[1], c.angles[2]), c.quaternion, what);
    // Starts from the reference quaternion, not from the result of fromEuler, so an error in one
    // direction cannot cancel one in the other.
    const Vec3 back = quatToEuler({c.quaternion[0], c.quaternion[1], c.quaternion[2], c.quaternion[3]});
    // asin is ill-conditioned at a quarter turn: 1e-3 there.
    EXPECT_NEAR(back.x, c.back[0], 1e-3f) << what;
    EXPECT_NEAR(back.y, c.back[1], 1e-3f) << what;
    EXPECT_NEAR(back.z, c.back[2], 1e-3f) << what;
  }
  // A sine rounded past 1 still gives an angle, not NaN.
  const float h = std::sqrt(0.5f);
  // With y and w both h, the sine 2 * y * w is 1. The factor lifts each by one float step and the
  // sine to about 1.0000001, where std::asin returns NaN unless its argument is limited first.
  EXPECT_FALSE(std::isnan(quatToEuler({0.0f, h * 1.0000001f, 0.0f, h * 1.0000001f}).y));
}

TEST_F(MotionTest, SlerpTakesTheShorterArc) {
  for (const SlerpCase& c : kSlerpCases) {
    const Quat a{c.a[0], c.a[1], c.a[2], c.a[3]};
    const Quat b{c.b[0], c.b[1], c.b[2], c.b[3]};
    expectQuat(quat::slerp(a, b, c.t), c.expected, "t = " + std::to_string(c.t));
  }
  // q and -q: the linear weights on q and the negated -q give q exactly.
  const Quat q{0.1f, 0.2f, 0.3f, std::sqrt(1.0f - 0.14f)};
  // Without the sign flip, linear weights would give 0.7q - 0.3q = 0.4q, so x would be 0.04 and
  // not 0.1.
  const Quat blended = quat::slerp(q, {-q.x, -q.y, -q.z, -q.w}, 0.3f);
  EXPECT_FLOAT_EQ(blended.x, q.x);
  EXPECT_FLOAT_EQ(blended.w, q.w);
  Quat zero{0, 0, 0, 0};
  // Dividing by the zero length would give NaN, which fails the comparison below.
  quat::normalize(zero);
  EXPECT_EQ(zero.w, 0.0f) << "a zero quaternion stays zero";
}

TEST_F(MotionTest, BezierCurvesAreReadByTheirSegments) {
  for (const CurveCase& c : kCurveCases) {
    EXPECT_NEAR(bezierCurveValue(2, kCurve, c.t), c.value, 1e-4f) << "t = " << c.t;
  }
  // A straight segment is read without splitting: linear in u.
  const BezierSegment straight{{0, 0}, {1, 2}, {2, 4}, {3, 6}};
  // All four control points lie on value = 2 * time, so time 1.5 reads 3.
  EXPECT_FLOAT_EQ(bezierCurveValue(1, &straight, 1.5f), 3.0f);
  // A segment without width, and values whose spacing is coarser than the
  // flatness, still give a value.
  const BezierSegment step{{4, 1}, {4, 9}, {4, -9}, {4, 2}};
  // All four points share time 4, so time cannot pick a place on the curve; the first point's
  // value, 1, is expected and not the last one's 2.
  EXPECT_FLOAT_EQ(bezierCurveValue(1, &step, 4.0f), 1.0f);
  // Near 3e37 neighbouring floats are about 2.5e30 apart, so splitting cannot bring the points
  // arbitrarily close together. The call must still end.
  const BezierSegment coarse{{0, 0}, {1e30f, 3e37f}, {2e30f, -3e37f}, {3e30f, 1e37f}};
  EXPECT_TRUE(std::isfinite(bezierCurveValue(1, &coarse, 1.234e30f)));
  EXPECT_EQ(bezierCurveValue(0, nullptr, 1.0f), 0.0f);
  // A segment of no length is measured as a point: 1 + 1 = 2.
  EXPECT_FLOAT_EQ(pointSegmentDistanceSquared({1, 1}, {0, 0}, {0, 0}), 2.0f);
  // The foot of the perpendicular falls before the start, so the distance is taken to (0, 0): 1 +
  // 1 = 2. The next case does the same at the far end, and the last falls inside, giving 3 * 3 =
  // 9.
  EXPECT_FLOAT_EQ(pointSegmentDistanceSquared({-1, 1}, {0, 0}, {4, 0}), 2.0f);
  EXPECT_FLOAT_EQ(pointSegmentDistanceSquared({5, 1}, {0, 0}, {4, 0}), 2.0f);
  EXPECT_FLOAT_EQ(pointSegmentDistanceSquared({2, 3}, {0, 0}, {4, 0}), 9.0f);
}

TEST_F(MotionTest, BonesSampleCurvesOnlyWhenAllArePresent) {
  Bone* bone = newBone();
  ASSERT_NE(bone, nullptr);
  Vec3TrackKey key{0, {7, 8, 9}};
  bone->positionTrack = &key;
  bone->positionTrackCount = 1;
  BezierSegment constant{{0, 5}, {1, 5}, {2, 5}, {3, 5}};
  bone->curves[kCurvePositionX] = {1, &constant};
  // Z is still without a curve, so the two present must be ignored and the key's 7 returned, not
  // the curve's 5.
  bone->curves[kCurvePositionY] = {1, &constant};
  const Vec3 fromTrack = boneSamplePosition(*bone, 1.0f, false);
  EXPECT_EQ(fromTrack.x, 7.0f) << "two of three curves: the track";
  bone->curves[kCurvePositionZ] = {1, &constant};
  EXPECT_FLOAT_EQ(boneSamplePosition(*bone, 1.0f, false).z, 5.0f);

  BezierSegment zero{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  // Counts on the four rotation slots being consecutive, from X to W.
  for (int slot = kCurveRotationX; slot <= kCurveRotationW; ++slot) bone->curves[slot] = {1, &zero};
  const Quat stillZero = boneSampleRotation(*bone, 1.0f, false);
  EXPECT_EQ(stillZero.w, 0.0f) << "a zero quaternion from curves is not normalised";
  // The curves now give (0, 0, 0, 5), which normalises to w = 1.
  bone->curves[kCurveRotationW] = {1, &constant};
  EXPECT_FLOAT_EQ(boneSampleRotation(*bone, 1.0f, false).w, 1.0f);

  // With neither curves nor tracks, the samplers answer the identity rotation and a zero position.
  const Bone empty{};
  const Quat rest = boneSampleRotation(empty, 3.0f, true);
  EXPECT_EQ(rest.w, 1.0f);
  EXPECT_EQ(boneSamplePosition(empty, 3.0f, true).x, 0.0f);
  // The test owns the arrays: detach them before the bone goes.
  *bone = Bone{};
  deleteBone(bone);
}

TEST_F(MotionTest, PosesMatchTheReference) {
  for (const PoseCase& c : kPoseCases) {
    // A new motion for each case, so no pose or time carries over from the one before.
    std::unique_ptr<Motion> motion = fixtureMotion(kSkeletonA, c.kind);
    motion->evaluate(c.time, c.looping);
    // The time is stored as passed in, whether or not the case loops.
    EXPECT_EQ(motion->time, c.time);
    // Stops the test on a mismatch, since the loop below indexes the bones by the table's size.
    ASSERT_EQ(motion->bones.size(), c.matrices.size());
    for (size_t i = 0; i < c.matrices.size(); ++i) {
      expectMatrix(motion->bones[i]->matrix, c.matrices[i],
                   "kind " + std::to_string(c.kind) + " at " + std::to_string(c.time) +
                       (c.looping ? " looping, bone " : ", bone ") + std::to_string(i));
    }
  }
  // Never evaluated: these matrices come from computeBaseMatrices inside fixtureMotion.
  std::unique_ptr<Motion> relative = fixtureMotion(kSkeletonA, kMotionRelativeSkeleton);
  for (size_t i = 0; i < relative->bones.size(); ++i) {
    expectMatrix(relative->bones[i]->baseMatrix, kRestPose[i], "rest pose of bone " + std::to_string(i));
  }
}

TEST_F(MotionTest, BlendsMatchTheReference) {
  std::unique_ptr<Motion> theirs = fixtureMotion(kSkeletonB, kMotionKeyed);
  // B lacks the foot, so A's foot keeps its own values.
  deleteBone(theirs->bones.back());
  theirs->bones.pop_back();
  // fixtureMotion had already linked the foot, so the links and the name map have to be built
  // again before anything follows them to the deleted bone.
  theirs->buildHierarchy();
  for (const BlendCase& c : kBlendCases) {
    std::unique_ptr<Motion> mine = fixtureMotion(kSkeletonA, kMotionKeyed);
    // Only the times are set, without evaluate: blendWith samples each motion at its own stored
    // time.
    mine->time = c.myTime;
    theirs->time = c.theirTime;
    mine->blendWith(*theirs, c.a, c.b);
    for (size_t i = 0; i < c.matrices.size(); ++i) {
      expectMatrix(mine->bones[i]->matrix, c.matrices[i],
                   "blend at " + std::to_string(c.myTime) + "/" + std::to_string(c.theirTime) + ", bone " +
                       std::to_string(i));
    }
  }
}

TEST_F(MotionTest, OnlyKeyedMotionsBlendAndOnlySkeletonKindsPose) {
  std::unique_ptr<Motion> mine = fixtureMotion(kSkeletonA, kMotionKeyed);
  std::unique_ptr<Motion> theirs = fixtureMotion(kSkeletonB, kMotionKeyed);
  mine->evaluate(3.0f, false);
  const Mat4 before = mine->bones[2]->matrix;
  // Amounts that define no weight leave this motion's own pose.
  mine->blendWith(*theirs, 0.0f, 0.0f);
  // A weight of 0 / 0 would turn the matrix into NaN, and EXPECT_NEAR fails on that as well.
  EXPECT_NEAR(mine->bones[2]->matrix.m[12], before.m[12], kTolerance);
  for (int32_t kind : {kMotionUnset, kMotionWithoutBones, kMotionMixed, kMotionRelativeSkeleton}) {
    std::unique_ptr<Motion> other = fixtureMotion(kSkeletonA, kind);
    Mat4 marked{};
    // A marker that posing would overwrite: still reading 42 afterwards shows that the matrix was
    // left alone.
    marked.m[0] = 42.0f;
    other->bones[0]->matrix = marked;
    if (kind == kMotionRelativeSkeleton) {
      // For this kind the refusal under test is that of blendWith; the other kinds are tested on
      // evaluate, which stores the time although it poses nothing.
      other->blendWith(*theirs, 1.0f, 1.0f);
    } else {
      other->evaluate(5.0f, true);
      EXPECT_EQ(other->time, 5.0f);
    }
    EXPECT_EQ(other->bones[0]->matrix.m[0], 42.0f) << "kind " << kind;
  }
  Motion empty;
  empty.kind = kMotionWithoutBones;
  empty.buildHierarchy();
  empty.evaluate(1.0f, true);
  EXPECT_EQ(empty.root, nullptr);
}

// Bones named in the order given, each with the parent name after it.
std::unique_ptr<Motion> namedBones(std::initializer_list<std::pair<const char16_t*, const char16_t*>> names) {
  auto motion = std::make_unique<Motion>();
  motion->kind = kMotionKeyed;
  for (const auto& [name, parent] : names) {
    Bone* bone = motion->addBone();
    bone->name = scriptStringFromWide(name);
    bone->parentName = scriptStringFromWide(parent);
    // With identity rotations a child's position simply adds to its parent's, which the x and y
    // case below relies on.
    bone->rotation = {0, 0, 0, 1};
  }
  // Returned unlinked, with an empty name map; the test decides whether buildHierarchy runs.
  return motion;
}

// Follows the sibling links from the given bone and joins the names with commas. Null gives an
// empty string, and the walk ends only at a null sibling.
std::u16string chain(const Bone* first) {
  std::u16string names;
  for (const Bone* b = first; b != nullptr; b = b->sibling) {
    if (!names.empty()) names += u',';
    names += stringView(b->name);
  }
  return names;
}

class MotionLog : public MotionTest {
protected:
  test::LogCapture log;
};

TEST_F(MotionLog, HierarchyLinksByParentName) {
  // Roots A, B, C: the chain reads A, C, B and the last root, childless,
  // is reported (as it always was).
  std::unique_ptr<Motion> roots = namedBones({{u"a", u""}, {u"b", u""}, {u"c", u""}, {u"a1", u"a"}, {u"c1", u"c"}});
  roots->buildHierarchy();
  // This order results when each later root goes in right behind the first: a, then a,b, then
  // a,c,b.
  EXPECT_EQ(chain(roots->root), u"a,c,b");
  EXPECT_EQ(chain(roots->findBone(u"a")->children), u"a1");
  EXPECT_EQ(roots->findBone(u"c1")->parent, roots->findBone(u"c"));

  // Two bones of one name: the map holds the first, and children attach to it.
  std::unique_ptr<Motion> twins = namedBones({{u"hip", u""}, {u"knee", u"hip"}, {u"knee", u"hip"}, {u"foot", u"knee"}});
  twins->buildHierarchy();
  EXPECT_EQ(twins->findBone(u"knee"), twins->bones[1]);
  EXPECT_EQ(twins->bones[3]->parent, twins->bones[1]);
  EXPECT_EQ(chain(twins->root->children), u"knee,knee") << "pushed at the front of the children";
  EXPECT_EQ(twins->findBone(u"Knee"), nullptr) << "names are case-sensitive";

  // The whole log is compared, so this also shows that linking the twins warns of nothing: their
  // only root has children.
  const std::vector<std::string> expected = {"warning: Bone 'b' not included in motion."};
  EXPECT_EQ(log.take(), expected);
}

TEST_F(MotionLog, MissingParentsAndLoopsMakeRoots) {
  // A parent that does not exist: reported, then posed as a root from its
  // own transform (left unlinked, it was never posed at all).
  std::unique_ptr<Motion> orphan = namedBones({{u"hip", u""}, {u"tail", u"pelvis"}});
  orphan->bones[1]->position = {0, 0, 3};
  orphan->buildHierarchy();
  orphan->evaluate(0.0f, false);
  EXPECT_EQ(orphan->bones[1]->matrix.m[14], 3.0f);
  EXPECT_EQ(orphan->bones[1]->matrix.m[15], 1.0f);

  // x under y and y under x, and a bone of its own: every walk went round
  // the loop; the bone that closes it becomes a root instead.
  std::unique_ptr<Motion> loop = namedBones({{u"x", u"y"}, {u"y", u"x"}, {u"self", u"self"}});
  loop->bones[0]->position = {1, 0, 0};
  loop->bones[1]->position = {0, 2, 0};
  loop->buildHierarchy();
  loop->evaluate(0.0f, false);
  // Bones are linked in order: x goes under y first, so it is y's link to x that would close the
  // loop and is dropped.
  EXPECT_EQ(loop->bones[1]->parent, nullptr);
  EXPECT_EQ(loop->bones[0]->parent, loop->bones[1]);
  // y stands at (0, 2, 0) and x at (1, 0, 0) relative to it, so x ends at (1, 2, 0).
  EXPECT_EQ(loop->bones[0]->matrix.m[12], 1.0f);
  EXPECT_EQ(loop->bones[0]->matrix.m[13], 2.0f) << "posed under y";
  EXPECT_EQ(loop->bones[2]->matrix.m[15], 1.0f) << "a bone naming itself is posed as a root";

  // The "not included" line goes to a last root without children, even though it is posed: tail
  // and self both get it, and both had their matrices checked above. y gets none, as x hangs under
  // it.
  const std::vector<std::string> expected = {
      "warning: Bone 'pelvis' not found in motion.",
      "warning: Bone 'tail' not included in motion.",
      "warning: Bone 'y' would be its own ancestor through 'x': made a root.",
      "warning: Bone 'self' would be its own ancestor through 'self': made a root.",
      "warning: Bone 'self' not included in motion.",
  };
  EXPECT_EQ(log.take(), expected);
}

TEST_F(MotionTest, FindBoneWithoutTheMapScansInOrder) {
  std::unique_ptr<Motion> motion = namedBones({{u"a", u""}, {u"b", u""}, {u"b", u""}});
  // buildHierarchy has not run, so findBone has to search the bones themselves. Of the two named b
  // it returns the earlier, the same choice the map makes for twins.
  EXPECT_TRUE(motion->bonesByName.empty());
  EXPECT_EQ(motion->findBone(u"b"), motion->bones[1]);
  EXPECT_EQ(motion->findBone(u"c"), nullptr);
}

}  // namespace
}  // namespace quarix
