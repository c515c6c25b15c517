// Flat and smooth normals with tangent frames on tiny fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "objects/values/matrix_ops.h"
#include "scene3d/model.h"
#include "scene3d/model_normals.h"

namespace quarix {
namespace {

// Value initialisation leaves normal, tangent and binormal at zero, so a vertex that a calculation
// passes over can be told from one it wrote.
Vertex corner(Vec3 position, Vec2 texcoord) {
  Vertex v{};
  v.position = position;
  v.texcoord0 = texcoord;
  v.diffuse = 0xFFFFFFFFu;
  return v;
}

// The vectors are taken by value so that a test can pass braced lists and addComponent still gets
// named vectors. The check is EXPECT_NE because gtest's ASSERT macros return without a value and
// so need a void function.
MeshComponent* addTriangles(Model& model, std::vector<Vertex> vertices, std::vector<uint16_t> indices) {
  MeshComponent* component = model.addComponent(vertices, indices, kPrimitiveTriangles);
  EXPECT_NE(component, nullptr);
  return component;
}

// The tolerance is absolute and applies to each axis on its own, which suits the unit-length
// vectors compared here.
void expectVec3(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

float length(const Vec3& v) { return std::sqrt(vec3::dot(v, v)); }

TEST(FlatNormals, FrameFollowsTheTextureAxes) {
  // The edges (2, 0, 0) and (0, 2, 0) follow u and v, and each is two units long for one unit of
  // texture. Expecting tangent (1, 0, 0) and not (2, 0, 0) therefore also checks that the frame is
  // normalised.
  Model model;
  MeshComponent* c = addTriangles(model,
                                  {corner({0, 0, 0}, {0, 0}), corner({2, 0, 0}, {1, 0}), corner({0, 2, 0}, {0, 1})},
                                  {0, 1, 2});
  EXPECT_EQ(model.calcFlatNormals(), 0);
  for (int i = 0; i < 3; ++i) {
    expectVec3(c->vertices[i].normal, {0, 0, 1});
    expectVec3(c->vertices[i].tangent, {1, 0, 0});
    expectVec3(c->vertices[i].binormal, {0, 1, 0});
  }
}

// Equal texture coordinates give no texture-space area: the factor is 1,
// never a division by zero, and the frame comes from the fallback axis.
TEST(FlatNormals, EqualTextureCoordinatesStayFinite) {
  Model model;
  MeshComponent* c = addTriangles(model,
                                  {corner({0, 0, 0}, {0.5f, 0.5f}), corner({1, 0, 0}, {0.5f, 0.5f}),
                                   corner({0, 1, 0}, {0.5f, 0.5f})},
                                  {0, 1, 2});
  model.calcFlatNormals();
  const Vertex& v = c->vertices[0];
  expectVec3(v.normal, {0, 0, 1});
  // With both texture deltas zero, tangent and binormal sum to nothing. The normal lies along z,
  // so the y axis is taken: z cross y is (-1, 0, 0), and the normal crossed with that gives the
  // binormal (0, -1, 0).
  expectVec3(v.tangent, vec3::cross({0, 0, 1}, {0, 1, 0}));
  expectVec3(v.binormal, vec3::cross({0, 0, 1}, v.tangent));
}

TEST(FlatNormals, ComponentWithoutIndicesAndScribbledIndices) {
  Model model;
  std::vector<Vertex> vertices = {corner({0, 0, 0}, {0, 0}), corner({0, 0, 1}, {1, 0}), corner({0, 1, 0}, {0, 1})};
  // With an empty index list the vertices are read in order, three to a triangle.
  std::vector<uint16_t> none;
  MeshComponent* unindexed = model.addComponent(vertices, none, kPrimitiveTriangles);
  MeshComponent* scribbled = addTriangles(model, {corner({0, 0, 0}, {0, 0}), corner({1, 0, 0}, {1, 0}),
                                                  corner({0, 1, 0}, {0, 1})},
                                          {0, 1, 2});
  scribbled->indices[1] = 40;  // past the vertices: the triangle is skipped
  model.calcFlatNormals();
  // The edges are (0, 0, 1) and (0, 1, 0), whose cross product is (-1, 0, 0).
  expectVec3(unindexed->vertices[2].normal, {-1, 0, 0});
  // Still the zero that corner() set, since the skipped triangle was the only one to use this
  // vertex.
  expectVec3(scribbled->vertices[0].normal, {0, 0, 0});
}

// Two faces folded along an edge whose vertices are duplicated with other
// texture coordinates: both copies of each edge vertex get one normal, the
// mean of the two faces.
TEST(SmoothNormals, DuplicatedEdgeVerticesShareOneNormal) {
  Model model;
  MeshComponent* c = addTriangles(model,
                                  {corner({0, 0, 0}, {0, 0}), corner({1, 0, 0}, {1, 0}), corner({0, 1, 0}, {0, 1}),
                                   corner({1, 0, 0}, {0, 0}), corner({0, 0, -1}, {1, 1}), corner({0, 1, 0}, {0, 1})},
                                  {0, 1, 2, 3, 4, 5});
  EXPECT_EQ(model.calcSmoothNormals(), 0);
  const Vertex* v = c->vertices;
  const float k = 1.0f / std::sqrt(3.0f);
  const Vec3 faceA{0, 0, 1};
  // The second triangle's edges from vertex 3 are (-1, 0, -1) and (-1, 1, 0); their cross product
  // (1, 1, -1) has length sqrt(3).
  const Vec3 faceB{k, k, -k};
  for (auto [shared, copy] : {std::pair{1, 3}, std::pair{2, 5}}) {
    SCOPED_TRACE(shared);
    expectVec3(v[shared].normal, v[copy].normal);
    expectVec3(v[shared].tangent, v[copy].tangent);
    expectVec3(v[shared].binormal, v[copy].binormal);
    // Both faces count equally whatever their area: weighing by the raw cross products would give
    // (1, 1, 0) before normalising, not (k, k, 1 - k). The sum needs no halving because
    // normalising removes the factor.
    Vec3 mean{faceA.x + faceB.x, faceA.y + faceB.y, faceA.z + faceB.z};
    vec3::normalize(mean);
    expectVec3(v[shared].normal, mean);
    EXPECT_NEAR(length(v[shared].tangent), 1.0f, 1e-5f);
    EXPECT_NEAR(vec3::dot(v[shared].normal, v[shared].tangent), 0.0f, 1e-5f);
  }
  // Vertices 0 and 4 have positions no other vertex shares, so each keeps the normal of its own
  // face.
  expectVec3(v[0].normal, faceA);
  expectVec3(v[4].normal, faceB);
}

// A triangle with almost no texture-space area (|d| <= 0.0001) is weighed
// with r = 1, not 1/d: it must not outweigh its neighbour's tangent.
TEST(SmoothNormals, NearlyDegenerateTextureCoordinatesDoNotDominate) {
  Model model;
  MeshComponent* c = addTriangles(model,
                                  {corner({0, 0, 0}, {0, 0}), corner({1, 0, 0}, {1, 0}), corner({0, 1, 0}, {0, 1}),
                                   corner({0, 0, 0}, {0, 0}), corner({-1, 0, 0}, {0.001f, 0}),
                                   corner({0, -1, 0}, {0, 0.05f})},
                                  {0, 1, 2, 3, 4, 5});
  model.calcSmoothNormals();
  expectVec3(c->vertices[0].normal, {0, 0, 1});
  // The second triangle has d = 0.001 * 0.05 = 0.00005, so r = 1 and it adds 0.05 * (-1, 0, 0) to
  // the first one's (1, 0, 0); the sum 0.95 still points along +x. With 1/d = 20000 it would add
  // -1000 and turn the tangent round.
  expectVec3(c->vertices[0].tangent, {1, 0, 0});
  expectVec3(c->vertices[3].tangent, {1, 0, 0});
}

// Vertices 0 and 3 differ only in the sign of a zero. Matching positions by their bits would keep
// them apart, with normals (0, 0, 1) and (-1, 0, 0); matched by value they share the normalised
// sum (-s, 0, s).
TEST(SmoothNormals, NegativeZeroMeetsZero) {
  Model model;
  MeshComponent* c = addTriangles(model,
                                  {corner({0, 0, 0}, {0, 0}), corner({1, 0, 0}, {1, 0}), corner({0, 1, 0}, {0, 1}),
                                   corner({-0.0f, 0, 0}, {0, 0}), corner({0, -1, 0}, {1, 0}), corner({0, 0, 1}, {0, 1})},
                                  {0, 1, 2, 3, 4, 5});
  model.calcSmoothNormals();
  const float s = 1.0f / std::sqrt(2.0f);
  expectVec3(c->vertices[0].normal, {-s, 0, s});
  expectVec3(c->vertices[3].normal, {-s, 0, s});
}

// The inputs lean into the normal and towards each other: in the first case t = (2, 0, 1) loses
// its z part and becomes (1, 0, 0). Only lengths and right angles are checked, so the test does
// not fix the handedness of the result.
TEST(TangentFrame, SkewedInputsComeOutOrthonormal) {
  struct {
    Vec3 n, t, b;
  } const cases[] = {
      {{0, 0, 1}, {2, 0, 1}, {1, 1, 0}},
      {{0, 1, 0}, {3, 2, 0.5f}, {0.2f, -1, 1}},
      {{0, 0, -1}, {1, 1, -3}, {-1, 2, 0.5f}},
  };
  for (const auto& c : cases) {
    // The frame is corrected in place, so each case works on copies of the constant table.
    Vec3 t = c.t, b = c.b;
    orthonormalizeTangentFrame(c.n, t, b);
    EXPECT_NEAR(length(t), 1.0f, 1e-5f);
    EXPECT_NEAR(length(b), 1.0f, 1e-5f);
    EXPECT_NEAR(vec3::dot(t, b), 0.0f, 1e-5f);
    EXPECT_NEAR(vec3::dot(c.n, t), 0.0f, 1e-5f);
    EXPECT_NEAR(vec3::dot(c.n, b), 0.0f, 1e-5f);
  }
}

// Tangent and binormal both along the normal: the frame is rebuilt from the
// axis further from the normal; one collapsed vector from the other.
TEST(TangentFrame, Fallbacks) {
  struct {
    const char* name;
    Vec3 n, t, b;
    // Exact vectors, because the fallback fixes direction as well as length: t is n cross the
    // chosen axis and b is n cross t. For n along y that is y cross x = (0, 0, -1), then (-1, 0,
    // 0). The -x row needs the axis chosen by the size of n.x, not its signed value, since x
    // itself would give a zero cross product. In the last two rows the surviving vector is kept
    // and the other is n cross t or b cross n.
    Vec3 expectedT, expectedB;
  } const cases[] = {
      {"n along z: the y axis", {0, 0, 1}, {0, 0, 1}, {0, 0, 2}, {-1, 0, 0}, {0, -1, 0}},
      {"n along y: the x axis", {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
      {"n along x: the y axis", {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {"n along -x: the y axis, not x itself", {-1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
      {"only b collapsed", {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"only t collapsed", {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 t = c.t, b = c.b;
    orthonormalizeTangentFrame(c.n, t, b);
    expectVec3(t, c.expectedT);
    expectVec3(b, c.expectedB);
  }
}

}  // namespace
}  // namespace quarix
