// The primitives' generators: component, vertex and triangle counts, bounds
// and normals against the construction rules, and the limits on counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "objects/values/matrix_ops.h"
#include "scene3d/log_capture.h"
#include "scene3d/model.h"
#include "scene3d/model_generators.h"

namespace quarix {
namespace {

struct Counts {
  int32_t vertices;
  int32_t triangles;
};

std::vector<Counts> countsOf(const Model& model) {
  std::vector<Counts> counts;
  for (const MeshComponent* c : model.components) counts.push_back({c->vertexCount, c->indexCount / 3});
  return counts;
}

struct Bounds {
  Vec3 low{1e30f, 1e30f, 1e30f};
  Vec3 high{-1e30f, -1e30f, -1e30f};
};

Bounds boundsOf(const Model& model) {
  Bounds b;
  for (const MeshComponent* c : model.components) {
    for (int32_t i = 0; i < c->vertexCount; ++i) {
      const Vec3& p = c->vertices[i].position;
      b.low = {std::min(b.low.x, p.x), std::min(b.low.y, p.y), std::min(b.low.z, p.z)};
      b.high = {std::max(b.high.x, p.x), std::max(b.high.y, p.y), std::max(b.high.z, p.z)};
    }
  }
  return b;
}

// Every generated component is a valid triangle list of white vertices with
// the default material's flags.
void expectWellFormed(const Model& model) {
  for (const MeshComponent* c : model.components) {
    EXPECT_EQ(c->primitiveType, kPrimitiveTriangles);
    EXPECT_EQ(c->indexCount % 3, 0);
    EXPECT_LE(static_cast<size_t>(c->vertexCount), kMaxComponentVertices);
    for (int32_t i = 0; i < c->indexCount; ++i) ASSERT_LT(c->indices[i], c->vertexCount);
    for (int32_t i = 0; i < c->vertexCount; ++i) ASSERT_EQ(c->vertices[i].diffuse, 0xFFFFFFFFu);
  }
}

struct GeneratorCase {
  const char* name;
  std::function<void(Model&)> generate;
  std::vector<Counts> counts;  // per component
  Vec3 low, high;              // bounds of the positions (when there are components)
};

// The tips of a 4-tooth gear of outer radius 0.5 and depth 0.1 lie at 0.55,
// a quarter and a half tooth (22.5 and 45 degrees) past each tooth's start.
const float kGearReach = 0.55f * std::cos(std::numbers::pi_v<float> / 8);

const std::vector<GeneratorCase>& generatorCases() {
  static const std::vector<GeneratorCase> cases = {
      {"box with the defaults", [](Model& m) { m.generateBox(1, 2, 3, 2, 2, 2); },
       std::vector<Counts>(6, Counts{9, 8}), {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
      {"box with ny 0", [](Model& m) { m.generateBox(1, 1, 1, 2, 0, 2); }, {}, {}, {}},
      {"box with a zero size", [](Model& m) { m.generateBox(1, 0, 1, 2, 2, 2); }, {}, {}, {}},
      // Faces 1, 2, 5 and 6 use x: (nx + 1)(ny + 1) = 2 vertices and no
      // cells on the x-y faces and 1 x 3 on the x-z faces; the z-y faces
      // have 3 x 2 vertices and 2 cells.
      {"box with nx 0 and ny 1", [](Model& m) { m.generateBox(1, 1, 1, 0, 1, 2); },
       {{2, 0}, {2, 0}, {6, 4}, {6, 4}, {3, 0}, {3, 0}}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"sphere with nx 3", [](Model& m) { m.generateSphere(1, 1, 1, 3, 8); }, {}, {}, {}},
      {"sphere of 8 by 4", [](Model& m) { m.generateSphere(1, 2, 3, 8, 4); }, {{45, 64}}, {-1, -2, -3}, {1, 2, 3}},
      {"torus of 4 by 4", [](Model& m) { m.generateTorus(0.25f, 1, 4, 4); }, {{25, 32}},
       {-1.25f, -1.25f, -0.25f}, {1.25f, 1.25f, 0.25f}},
      {"torus with no tube", [](Model& m) { m.generateTorus(0, 1, 16, 16); }, {}, {}, {}},
      {"solid cone", [](Model& m) { m.generateCone(1, 0.5f, 16, true, true); }, {{34, 32}, {16, 14}},
       {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"open cylinder", [](Model& m) { m.generateCylinder(2, 0.5f, 16, true, false, false); }, {{34, 32}},
       {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"solid cylinder", [](Model& m) { m.generateCylinder(2, 0.5f, 16, true, true, true); },
       {{34, 32}, {16, 14}, {16, 14}}, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"caps only", [](Model& m) { m.generateCylinder(2, 0.5f, 3, false, true, true); }, {{3, 1}, {3, 1}},
       {-0.5f * std::sqrt(3.0f) / 2, -1, -0.5f}, {0.5f * std::sqrt(3.0f) / 2, 1, 0.25f}},
      {"frustum of two segments", [](Model& m) { generateConeFrustum(m, 1, 1, 1, 2, true, true, true); }, {}, {}, {}},
      // 22 triangles a tooth, each with vertices of its own; the teeth
      // reach outer + depth / 2, the width is centred on z = 0.
      {"gear of 4 teeth", [](Model& m) { generateGear(m, 0.2f, 0.5f, 0.25f, 0.1f, 4); }, {{264, 88}},
       {-kGearReach, -kGearReach, -0.125f}, {kGearReach, kGearReach, 0.125f}},
  };
  return cases;
}

TEST(Generators, CountsAndBoundsFollowTheConstruction) {
  for (const GeneratorCase& c : generatorCases()) {
    SCOPED_TRACE(c.name);
    Model model;
    c.generate(model);
    const std::vector<Counts> counts = countsOf(model);
    ASSERT_EQ(counts.size(), c.counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
      EXPECT_EQ(counts[i].vertices, c.counts[i].vertices) << "component " << i;
      EXPECT_EQ(counts[i].triangles, c.counts[i].triangles) << "component " << i;
    }
    expectWellFormed(model);
    if (counts.empty()) continue;
    const Bounds b = boundsOf(model);
    EXPECT_NEAR(b.low.x, c.low.x, 1e-5f);
    EXPECT_NEAR(b.low.y, c.low.y, 1e-5f);
    EXPECT_NEAR(b.low.z, c.low.z, 1e-5f);
    EXPECT_NEAR(b.high.x, c.high.x, 1e-5f);
    EXPECT_NEAR(b.high.y, c.high.y, 1e-5f);
    EXPECT_NEAR(b.high.z, c.high.z, 1e-5f);
  }
}

// A regenerated model holds only the new geometry.
TEST(Generators, ClearTheModelFirst) {
  Model model;
  model.generateBox(1, 1, 1, 2, 2, 2);
  model.generateSphere(1, 1, 1, 3, 3);
  EXPECT_TRUE(model.components.empty());
  model.generateBox(1, 1, 1, 2, 2, 2);
  generateGear(model, 0.2f, 0.5f, 0.25f, 0.1f, 4);
  EXPECT_EQ(model.components.size(), 1u);
}

float length(const Vec3& v) { return std::sqrt(vec3::dot(v, v)); }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Side normals are of unit length; a cylinder's are horizontal, a cone's
// lean up by its slope, and triangles wind outward (their face normal
// agrees with the vertex normal).
TEST(Generators, FrustumSideNormals) {
  struct Case {
    const char* name;
    float top, bottom, height;
    float normalY;
  } cases[] = {
      {"cylinder", 0.5f, 0.5f, 1, 0},
      {"cone", 0, 0.5f, 1, 0.5f / std::sqrt(1.25f)},
      {"narrowing downward", 1, 0, 2, -0.5f / std::sqrt(1.25f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model;
    generateConeFrustum(model, c.height, c.top, c.bottom, 16, true, false, false);
    ASSERT_EQ(model.components.size(), 1u);
    const MeshComponent* side = model.components[0];
    for (int32_t i = 0; i < side->vertexCount; ++i) {
      const Vec3& n = side->vertices[i].normal;
      EXPECT_NEAR(length(n), 1, 1e-5f);
      EXPECT_NEAR(n.y, c.normalY, 1e-5f);
    }
    for (int32_t t = 0; t < side->indexCount; t += 3) {
      const Vertex& a = side->vertices[side->indices[t]];
      const Vertex& b = side->vertices[side->indices[t + 1]];
      const Vertex& d = side->vertices[side->indices[t + 2]];
      const Vec3 face = vec3::cross(minus(b.position, a.position), minus(d.position, a.position));
      if (length(face) < 1e-6f) continue;  // a cone's triangles at its apex
      EXPECT_GT(vec3::dot(face, a.normal), 0.0f) << "triangle " << t / 3;
    }
  }
}

// A box face's triangles wind the way of the normal calcFlatNormals gives,
// which points out of the box.
TEST(Generators, BoxNormalsPointOutward) {
  Model model;
  model.generateBox(2, 2, 2, 2, 2, 2);
  ASSERT_EQ(model.components.size(), 6u);
  for (const MeshComponent* face : model.components) {
    for (int32_t i = 0; i < face->vertexCount; ++i) {
      const Vertex& v = face->vertices[i];
      EXPECT_NEAR(length(v.normal), 1, 1e-5f);
      // The normal is the axis on which the face lies, pointing its way.
      const float along = vec3::dot(v.normal, v.position);
      EXPECT_NEAR(along, 1, 1e-5f);
    }
  }
}

// Counts far beyond what can be shown are cut (with a log line), and a grid
// of more vertices than 16-bit indices address goes into several
// components whose triangles together cover it.
TEST(Generators, LargeCountsAreClampedAndSplit) {
  test::LogCapture log;
  struct Case {
    const char* name;
    std::function<void(Model&)> generate;
    int64_t triangles;
  } cases[] = {
      {"sphere", [](Model& m) { m.generateSphere(1, 1, 1, 100000, 5000); },
       int64_t{2} * kMaxTessellation * kMaxTessellation},
      {"torus", [](Model& m) { m.generateTorus(0.1f, 1, 300, 3000); }, int64_t{2} * 300 * kMaxTessellation},
      {"box", [](Model& m) { m.generateBox(1, 1, 1, 2000, 2000, 1); },
       int64_t{2} * (2 * kMaxTessellation * kMaxTessellation + 4 * kMaxTessellation)},
      {"cylinder", [](Model& m) { m.generateCylinder(1, 1, 1 << 30, true, true, true); },
       int64_t{4} * kMaxTessellation - 4},
      {"gear", [](Model& m) { generateGear(m, 0.2f, 0.5f, 0.25f, 0.1f, 1 << 20); }, 22 * 992},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model;
    c.generate(model);
    int64_t triangles = 0;
    for (const MeshComponent* component : model.components) triangles += component->indexCount / 3;
    EXPECT_EQ(triangles, c.triangles);
    expectWellFormed(model);
    const std::vector<std::string> lines = log.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("is above"), std::string::npos) << lines[0];
  }
}

TEST(Generators, NonFiniteSizesLeaveTheModelEmpty) {
  test::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::function<void(Model&)> cases[] = {
      [&](Model& m) { m.generateBox(inf, 1, 1, 2, 2, 2); },
      [&](Model& m) { m.generateSphere(1, inf, 1, 8, 8); },
      [&](Model& m) { m.generateTorus(0.1f, inf, 8, 8); },
      [&](Model& m) { m.generateCone(nan, 1, 8, true, true); },
      [&](Model& m) { generateGear(m, 0.2f, nan, 0.25f, 0.1f, 4); },
  };
  for (const auto& generate : cases) {
    Model model;
    generate(model);
    EXPECT_TRUE(model.components.empty());
    const std::vector<std::string> lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not a finite number"), std::string::npos) << lines[0];
  }
}

}  // namespace
}  // namespace quarix
