// Posing a model copy: the skinning matrices from the rest pose, the
// transform and the current pose; vertices moved by their weight lists; the
// shared arrays of an unskinned pose; and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "objects/values/matrix_ops.h"
#include "scene3d/model.h"
#include "scene3d/motion.h"
#include "script/script_string.h"

namespace quarix {
namespace {

Mat4 translation(float x, float y, float z) {
  Mat4 m{};
  mat4::setIdentity(m);
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  m.identity = false;
  return m;
}

Mat4 identity() { return translation(0, 0, 0); }

// A skeleton motion of named bones, each with a parent name, a rest pose
// and a current matrix.
struct BoneSetup {
  const char* name;
  const char* parent;
  Mat4 rest;
  Mat4 current;
};

std::unique_ptr<Motion> skeleton(const std::vector<BoneSetup>& setups) {
  auto motion = std::make_unique<Motion>();
  motion->kind = kMotionAbsoluteSkeleton;
  for (const BoneSetup& setup : setups) {
    Bone* bone = motion->addBone();
    bone->name = scriptStringFromUtf8(setup.name);
    bone->parentName = scriptStringFromUtf8(setup.parent);
    bone->baseMatrix = setup.rest;
    bone->matrix = setup.current;
  }
  motion->buildHierarchy();
  return motion;
}

struct Weighted {
  Vec3 position;
  std::vector<VertexBoneWeight> weights;
};

// A source of one points component, its bone names and weight lists.
void addComponent(Model& model, const std::vector<Weighted>& points) {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> firsts{0};
  std::vector<VertexBoneWeight> weights;
  for (const Weighted& p : points) {
    Vertex v{};
    v.position = p.position;
    v.normal = {0, 0, 1};
    v.texcoord0 = {0.25f, 0.75f};
    v.diffuse = 0x80FF40FFu;
    vertices.push_back(v);
    weights.insert(weights.end(), p.weights.begin(), p.weights.end());
    firsts.push_back(static_cast<uint32_t>(weights.size()));
  }
  std::vector<uint16_t> indices;
  MeshComponent* c = model.addComponent(vertices, indices, kPrimitivePoints);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(model.attachBoneWeights(c, firsts, weights));
}

void expectAt(const Vertex& v, Vec3 expected) {
  EXPECT_NEAR(v.position.x, expected.x, 1e-5f);
  EXPECT_NEAR(v.position.y, expected.y, 1e-5f);
  EXPECT_NEAR(v.position.z, expected.z, 1e-5f);
}

// Bones: "hip" (rest at x = 1) and "leg" below it; the current pose moves
// the hip to x = 5 and the leg to y = 2.
class PoseTest : public ::testing::Test {
protected:
  void SetUp() override {
    bind = skeleton({{"hip", "", translation(1, 0, 0), identity()}, {"leg", "hip", identity(), identity()}});
    motion = skeleton({{"hip", "", identity(), translation(5, 0, 0)}, {"leg", "hip", identity(), translation(0, 2, 0)}});
    source.boneNames = {u"hip", u"leg"};
  }
  // The posable copy, posed once.
  std::unique_ptr<Model> posed(const Mat4& transform = identity()) {
    std::unique_ptr<Model> copy(source.clone());
    EXPECT_EQ(copy->pose(source, bind.get(), motion.get(), transform, false, false), 0);
    return copy;
  }

  std::unique_ptr<Motion> bind, motion;
  Model source;
};

TEST_F(PoseTest, VerticesFollowTheirWeightedBones) {
  addComponent(source, {
                           {{0, 0, 0}, {{0, 0.25f}}},            // one weight: moved fully, whatever it is
                           {{1, 1, 0}, {{1, 1.0f}}},             // the leg: its rest is the identity
                           {{2, 0, 0}, {}},                      // no list: copied
                           {{1, 0, 0}, {{0, 3.0f}, {1, 1.0f}}},  // (3 * (5, 0, 0) + 1 * (1, 2, 0)) / 4
                       });
  std::unique_ptr<Model> copy = posed();
  ASSERT_EQ(copy->boneMatrices.size(), 2u);
  const MeshComponent& c = *copy->components[0];
  expectAt(c.vertices[0], {4, 0, 0});
  expectAt(c.vertices[1], {1, 3, 0});
  expectAt(c.vertices[2], {2, 0, 0});
  expectAt(c.vertices[3], {4, 0.5f, 0});
  EXPECT_EQ(c.vertices[3].diffuse, 0x80FF40FFu);
  EXPECT_FLOAT_EQ(c.vertices[3].texcoord0.y, 0.75f);
  // The weighted normal is summed, not divided: 3 + 1 times (0, 0, 1).
  EXPECT_NEAR(c.vertices[3].normal.z, 4.0f, 1e-5f);
  // The source is untouched.
  expectAt(source.components[0]->vertices[0], {0, 0, 0});
}

TEST_F(PoseTest, WeightsOfOneAndThreeMoveByAQuarter) {
  motion = skeleton({{"hip", "", identity(), translation(4, 0, 0)}, {"leg", "hip", identity(), identity()}});
  bind = skeleton({{"hip", "", identity(), identity()}, {"leg", "hip", identity(), identity()}});
  addComponent(source, {{{0, 0, 0}, {{0, 1.0f}, {1, 3.0f}}}});
  expectAt(posed()->components[0]->vertices[0], {1, 0, 0});
}

// The transform acts between the inverse rest pose and the current pose.
TEST_F(PoseTest, TheTransformSitsBetweenRestAndPose) {
  addComponent(source, {{{1, 0, 0}, {{0, 1.0f}}}});
  Mat4 turn{};
  mat4::setIdentity(turn);
  mat4::setRotation(turn, 0, 0, std::numbers::pi_v<float> / 2);
  // (1, 0, 0) - rest (1, 0, 0) = origin; a turn leaves it; then + (5, 0, 0).
  expectAt(posed(turn)->components[0]->vertices[0], {5, 0, 0});
  // A point off the joint turns about it before the pose moves it.
  Model other;
  other.boneNames = source.boneNames;
  addComponent(other, {{{2, 0, 0}, {{0, 1.0f}}}});
  std::unique_ptr<Model> copy(other.clone());
  ASSERT_EQ(copy->pose(other, bind.get(), motion.get(), turn, false, false), 0);
  expectAt(copy->components[0]->vertices[0], {5, 1, 0});
}

// A bone the current motion lacks takes its nearest ancestor's matrix; a
// bone name the bind motion lacks, or a weight past the matrices, is the
// identity; weights summing to 0 keep the rest position.
TEST_F(PoseTest, MissingBonesAndDamagedWeights) {
  motion = skeleton({{"hip", "", identity(), translation(5, 0, 0)}});
  source.boneNames = {u"hip", u"leg", u"tail"};
  addComponent(source, {
                           {{1, 1, 0}, {{1, 1.0f}}},  // leg: rest identity, the hip's pose
                           {{1, 1, 0}, {{2, 1.0f}}},  // tail: in neither motion
                           {{1, 1, 0}, {{9, 1.0f}}},  // past the matrices
                           {{1, 1, 0}, {{0, 1.0f}, {1, -1.0f}}},
                       });
  std::unique_ptr<Model> copy = posed();
  ASSERT_EQ(copy->boneMatrices.size(), 3u);
  const MeshComponent& c = *copy->components[0];
  expectAt(c.vertices[0], {6, 1, 0});
  expectAt(c.vertices[1], {1, 1, 0});
  expectAt(c.vertices[2], {1, 1, 0});
  expectAt(c.vertices[3], {1, 1, 0});
}

TEST_F(PoseTest, MismatchedCopiesAreRefused) {
  addComponent(source, {{{0, 0, 0}, {{0, 1.0f}}}});
  addComponent(source, {{{0, 0, 0}, {{0, 1.0f}}}, {{0, 0, 0}, {{0, 1.0f}}}});
  addComponent(source, {{{0, 0, 0}, {{0, 1.0f}}}});
  Model two;
  addComponent(two, {{{0, 0, 0}, {}}});
  addComponent(two, {{{0, 0, 0}, {}}});
  EXPECT_EQ(two.pose(source, bind.get(), motion.get(), identity(), false, false), -1);
  EXPECT_TRUE(two.boneMatrices.empty()) << "nothing changed";
  // Three components, the second one vertex short: the first is posed.
  Model three;
  addComponent(three, {{{0, 0, 0}, {}}});
  addComponent(three, {{{0, 0, 0}, {}}});
  addComponent(three, {{{0, 0, 0}, {}}});
  EXPECT_EQ(three.pose(source, bind.get(), motion.get(), identity(), false, false), -1);
  expectAt(three.components[0]->vertices[0], {4, 0, 0});
  expectAt(three.components[2]->vertices[0], {0, 0, 0});
}

// Without a skinned motion the copy shows the source's arrays; posed again
// with one, it has arrays of its own. Both ways the copy is freed cleanly.
TEST_F(PoseTest, UnskinnedPosesShareTheSourceArrays) {
  addComponent(source, {{{0, 0, 0}, {{0, 1.0f}}}});
  std::unique_ptr<Model> copy(source.clone());
  ASSERT_EQ(copy->pose(source, nullptr, nullptr, identity(), false, false), 0);
  EXPECT_TRUE(copy->boneMatrices.empty());
  EXPECT_EQ(copy->components[0]->vertices, source.components[0]->vertices);
  ASSERT_EQ(copy->pose(source, bind.get(), nullptr, identity(), false, false), 0);
  EXPECT_EQ(copy->components[0]->vertices, source.components[0]->vertices);
  ASSERT_EQ(copy->pose(source, bind.get(), motion.get(), identity(), false, false), 0);
  EXPECT_NE(copy->components[0]->vertices, source.components[0]->vertices);
  expectAt(copy->components[0]->vertices[0], {4, 0, 0});
  expectAt(source.components[0]->vertices[0], {0, 0, 0});
  // A motion without bones does not skin.
  Motion empty;
  empty.kind = kMotionWithoutBones;
  ASSERT_EQ(copy->pose(source, bind.get(), &empty, identity(), false, false), 0);
  EXPECT_EQ(copy->components[0]->vertices, source.components[0]->vertices);
  copy.reset();
  expectAt(source.components[0]->vertices[0], {0, 0, 0});
}

// Tangents and binormals turn only when asked for.
TEST_F(PoseTest, TangentsAndBinormalsWhenAsked) {
  motion = skeleton({{"hip", "", identity(), identity()}});
  Mat4 turn{};
  mat4::setIdentity(turn);
  mat4::setRotation(turn, 0, 0, std::numbers::pi_v<float> / 2);
  motion->bones[0]->matrix = turn;
  bind = skeleton({{"hip", "", identity(), identity()}});
  addComponent(source, {{{1, 0, 0}, {{0, 1.0f}}}});
  source.components[0]->vertices[0].tangent = {1, 0, 0};
  source.components[0]->vertices[0].binormal = {1, 0, 0};
  std::unique_ptr<Model> copy(source.clone());
  ASSERT_EQ(copy->pose(source, bind.get(), motion.get(), identity(), true, false), 0);
  const Vertex& v = copy->components[0]->vertices[0];
  EXPECT_NEAR(v.tangent.y, 1, 1e-5f);
  EXPECT_NEAR(v.binormal.x, 1, 1e-5f);
  expectAt(v, {0, 1, 0});
}

}  // namespace
}  // namespace quarix
