// The collision models of mesh components: the tree's nearest ray hits
// against a test of every triangle, refits after the vertices move, and
// components whose counts or positions cannot all be read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "objects/test_log_capture.h"
#include "scene3d/collision_models.h"
#include "scene3d/mesh_components.h"

namespace quarix {
namespace {

// These two values spoil a corner or a ray below. A triangle with such a corner must stay out of
// every answer, from the tree and from the brute force alike.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Component = std::unique_ptr<MeshComponent, void (*)(MeshComponent*)>;

// Copies the lists into a new component whose counts are the list sizes. Indices are not checked
// against the positions, and no collision model is built: a test changes what it wants first and
// then calls buildCollisionModel itself.
Component makeComponent(const std::vector<Vec3>& positions, const std::vector<uint16_t>& indices,
                        int32_t primitiveType = kPrimitiveTriangles) {
  // The deleter is a plain function pointer, so it has to be handed over here along with the
  // component.
  Component c(createMeshComponent(primitiveType, static_cast<int32_t>(positions.size()),
                                  static_cast<int32_t>(indices.size())),
              &destroyMeshComponent);
  for (size_t i = 0; i < positions.size(); ++i) c->vertices[i].position = positions[i];
  for (size_t i = 0; i < indices.size(); ++i) c->indices[i] = indices[i];
  return c;
}

// The nearest hit over every triangle, or a negative value.
float bruteForce(const MeshComponent& c, const Vec3& origin, const Vec3& direction) {
  // The loop goes by the view's triangleCount, not by indexCount / 3, so that reading the
  // component's counts is left to triangleView.
  const TriangleView view = triangleView(c);
  float nearest = -1.0f;
  for (int32_t t = 0; t < view.triangleCount; ++t) {
    Vec3 corner[3];
    // The corners are used only after finiteTriangle accepts them; the "hostile" case sends NaN
    // corners and indices past the vertices through here.
    if (!finiteTriangle(view, t, corner)) continue;
    const float hit = rayTriangle(origin, direction, corner[0], corner[1], corner[2]);
    // A hit is measured in lengths of the direction, so 0 is the origin and 1 the end of the
    // segment. The test for a negative nearest lets the first hit in; without it no hit would ever
    // be below -1.
    if (hit >= 0.0f && hit <= 1.0f && (nearest < 0.0f || hit < nearest)) nearest = hit;
  }
  return nearest;
}

// Asks the tree with a tMax of 1, the same limit bruteForce keeps, and turns a miss into -1, so
// that the two results can be compared directly.
float treeHit(const MeshComponent& c, const Vec3& origin, const Vec3& direction) {
  float t = 0.0f;
  return collisionRayHit(c, origin, direction, 1.0f, t) ? t : -1.0f;
}

// A segment rather than an endless ray: the direction is not normalised, and origin + direction is
// the far end, reached at t = 1.
struct Ray {
  Vec3 origin;
  Vec3 direction;
};

// Half the rays aim at a random triangle's neighbourhood from a distance of
// a few times its own distance from the origin (most of them hit
// something), half go anywhere in the cube of the extent; segment lengths
// vary so that some end before the surface.
std::vector<Ray> makeRays(const MeshComponent& c, std::mt19937& random, int count, float extent) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> length(0.3f, 3.0f);
  // Both ends of this range can be drawn, hence the - 1. The component needs at least one index,
  // or the range would be upside down.
  std::uniform_int_distribution<int32_t> pick(0, c.indexCount - 1);
  std::vector<Ray> rays;
  for (int i = 0; i < count; ++i) {
    // Braced lists are evaluated from left to right, so the random draws happen in a fixed order.
    // Origins come from a cube twice as wide as the one for targets, which lets many rays enter
    // from outside.
    Vec3 origin{unit(random) * 2 * extent, unit(random) * 2 * extent, unit(random) * 2 * extent};
    Vec3 target{unit(random) * extent, unit(random) * extent, unit(random) * extent};
    if (i % 2 == 0) {
      // The remainder keeps spoiled indices inside the vertex array: with the 6000 vertices of the
      // "hostile" case, index 6005 picks vertex 5.
      const Vec3 p = c.vertices[c.indices[pick(random)] % c.vertexCount].position;
      // A NaN or infinite vertex would make the whole ray unusable, so such a pick keeps the
      // random origin and target from above.
      if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
        // The floor of 1 matters for vertices at or near zero: with a scale of 0, origin and
        // target would both be p and the direction would vanish. A vertex at (3, 0, 0) has scale
        // 3, so its target moves by up to 0.15 and its origin by up to 9 on each axis.
        const float scale = std::max(1.0f, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
        target = {p.x + unit(random) * 0.05f * scale, p.y + unit(random) * 0.05f * scale,
                  p.z + unit(random) * 0.05f * scale};
        origin = {p.x + unit(random) * 3 * scale, p.y + unit(random) * 3 * scale, p.z + unit(random) * 3 * scale};
      }
    }
    // Puts the target at t = 1 / s: with s = 2 the ray passes it at 0.5, with s = 0.5 it would be
    // reached at 2, beyond the end of the segment.
    const float s = length(random);
    rays.push_back({origin, {(target.x - origin.x) * s, (target.y - origin.y) * s, (target.z - origin.z) * s}});
  }
  return rays;
}

// Counts the rays on which the tree and the brute force disagree (hit or
// miss, or the nearest t beyond a relative 1e-6); the first is described.
int disagreements(const MeshComponent& c, const std::vector<Ray>& rays, std::string& first, int* hits = nullptr) {
  int count = 0;
  for (const Ray& ray : rays) {
    const float expected = bruteForce(c, ray.origin, ray.direction);
    const float got = treeHit(c, ray.origin, ray.direction);
    if (hits != nullptr && expected >= 0.0f) ++*hits;
    // Hit or miss has to match before the distances are compared, as -1 is no distance. An
    // expected hit is at most 1, so the tolerance comes to 1e-6.
    const bool agree = (expected < 0.0f) == (got < 0.0f) &&
                       (expected < 0.0f || std::fabs(expected - got) <= 1e-6f * std::max(1.0f, expected));
    // The increment runs only for a ray that disagrees, so every one is counted while the text is
    // written just for the first.
    if (!agree && count++ == 0) {
      first = "brute force " + std::to_string(expected) + ", tree " + std::to_string(got);
    }
  }
  return count;
}

// Small triangles anywhere in the cube, each with its own three vertices.
Component soup(std::mt19937& random, int triangles) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), size(0.02f, 0.3f);
  std::vector<Vec3> positions;
  std::vector<uint16_t> indices;
  for (int t = 0; t < triangles; ++t) {
    const Vec3 centre{unit(random), unit(random), unit(random)};
    const float s = size(random);
    for (int k = 0; k < 3; ++k) {
      indices.push_back(static_cast<uint16_t>(positions.size()));
      positions.push_back({centre.x + unit(random) * s, centre.y + unit(random) * s, centre.z + unit(random) * s});
    }
  }
  return makeComponent(positions, indices);
}

// A bumpy height field of n x n cells sharing its vertices.
Component terrain(int n) {
  std::vector<Vec3> positions;
  std::vector<uint16_t> indices;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      const float x = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n);
      const float z = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(n);
      positions.push_back({x, 0.2f * std::sin(5 * x) * std::cos(4 * z), z});
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      // The corner a starts the cell and c lies one row further on: for n = 50, j = 1, i = 2 they
      // are 53 and 104. The cell's two triangles share the edge from a + 1 to c and wind the same
      // way.
      const auto a = static_cast<uint16_t>(j * (n + 1) + i), c = static_cast<uint16_t>(a + n + 1);
      indices.insert(indices.end(), {a, static_cast<uint16_t>(a + 1), c, static_cast<uint16_t>(a + 1),
                                     static_cast<uint16_t>(c + 1), c});
    }
  }
  return makeComponent(positions, indices);
}

// Each case builds a component and its tree, then fires 4000 rays and compares every answer with
// bruteForce. The shapes are chosen to strain the way triangles are split, or the handling of
// unusable ones.
TEST(CollisionTree, NearestHitsAgreeWithTestingEveryTriangle) {
  struct Case {
    const char* name;
    std::function<Component(std::mt19937&)> make;
    // Sizes the cube for the rays that aim at no vertex, so it has to suit the span of the shape.
    float extent;
  };
  const Case cases[] = {
      {"soup", [](std::mt19937& r) { return soup(r, 3000); }, 1.0f},
      {"terrain", [](std::mt19937&) { return terrain(50); }, 1.0f},
      {"one triangle", [](std::mt19937&) { return makeComponent({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {0, 1, 2}); },
       1.0f},
      // Every centre equal: the split falls back to halving by count.
      {"stacked", [](std::mt19937&) {
         std::vector<uint16_t> indices;
         for (int t = 0; t < 500; ++t) indices.insert(indices.end(), {0, 1, 2});
         return makeComponent({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, indices);
       }, 1.0f},
      // Centres at growing distances: a split at their mean peels off a few
      // triangles at a time, deeper than the tree lets mean splits go.
      {"spread unevenly", [](std::mt19937& r) {
         std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
         std::vector<Vec3> positions;
         std::vector<uint16_t> indices;
         for (int t = 0; t < 400; ++t) {
           // The distances run from 1e-20 to about 4e11, which is why this case needs an extent of
           // 1e12. Triangle size grows along with the distance, so neighbours still overlap.
           const float at = 1e-20f * std::pow(1.2f, static_cast<float>(t)), s = 0.4f * at;
           for (int k = 0; k < 3; ++k) {
             indices.push_back(static_cast<uint16_t>(positions.size()));
             positions.push_back({at + unit(r) * s, unit(r) * s, unit(r) * s});
           }
         }
         return makeComponent(positions, indices);
       }, 1e12f},
      // Indices past the vertices, NaN and infinite corners among good ones.
      {"hostile", [](std::mt19937& r) {
         Component c = soup(r, 2000);
         std::uniform_int_distribution<int32_t> index(0, c->indexCount - 1), vertex(0, c->vertexCount - 1);
         for (int i = 0; i < 100; ++i) c->indices[index(r)] = static_cast<uint16_t>(c->vertexCount + i);
         for (int i = 0; i < 100; ++i) c->vertices[vertex(r)].position.y = i % 2 == 0 ? kNaN : kInf;
         return c;
       }, 1.0f},
  };
  for (const Case& test : cases) {
    // Seeding anew for each case keeps its shape and rays the same whichever cases run before it.
    std::mt19937 random(20261219);
    Component c = test.make(random);
    buildCollisionModel(c.get(), false);
    ASSERT_NE(c->collisionModel, nullptr) << test.name;
    const std::vector<Ray> rays = makeRays(*c, random, 4000, test.extent);
    std::string first;
    int hits = 0;
    EXPECT_EQ(disagreements(*c, rays, first, &hits), 0) << test.name << ": " << first;
    // Agreement on misses alone would prove little, so a case must also bring enough real hits.
    EXPECT_GT(hits, 200) << test.name << ": too few rays hit to compare";
  }
}

// Builds a tree, moves the vertices under it, and checks in turn that the old boxes fail, that a
// call without refit changes nothing, and that a refit gives the right answers in the same model.
TEST(CollisionTree, ARefitAnswersAsAFreshBuildDoes) {
  std::mt19937 random(7);
  std::vector<Component> components;
  components.push_back(soup(random, 2000));
  components.push_back(terrain(40));
  for (Component& c : components) {
    buildCollisionModel(c.get(), false);
    void* const built = c->collisionModel;
    // Twisted, moved and shaken: most triangles leave their old boxes.
    std::uniform_real_distribution<float> shake(-0.2f, 0.2f);
    for (int32_t i = 0; i < c->vertexCount; ++i) {
      Vec3& p = c->vertices[i].position;
      const float angle = 1.5f * p.y;
      // The whole list is computed before p is assigned, so every term sees the old position. It
      // turns p about the y axis by an angle that grows with height, then shifts and stretches it.
      p = {std::cos(angle) * p.x - std::sin(angle) * p.z + 0.5f + shake(random), p.y * 2 + shake(random),
           std::sin(angle) * p.x + std::cos(angle) * p.z + shake(random)};
    }
    const std::vector<Ray> rays = makeRays(*c, random, 3000, 1.5f);
    std::string first;
    // Guards the checks below: if the old boxes still gave right answers, a refit that did nothing
    // would pass as well.
    ASSERT_GT(disagreements(*c, rays, first), 0) << "the move must matter to the old boxes";

    buildCollisionModel(c.get(), false);
    EXPECT_EQ(c->collisionModel, built) << "without refit the model stays as it is";
    buildCollisionModel(c.get(), true);
    EXPECT_EQ(c->collisionModel, built) << "a refit keeps the tree";
    EXPECT_EQ(disagreements(*c, rays, first), 0) << first;

    std::vector<Vec3> positions;
    for (int32_t i = 0; i < c->vertexCount; ++i) positions.push_back(c->vertices[i].position);
    Component fresh = makeComponent(positions, std::vector<uint16_t>(c->indices, c->indices + c->indexCount));
    buildCollisionModel(fresh.get(), false);
    int differ = 0;
    for (const Ray& ray : rays) {
      // Compared exactly, without a tolerance: the two trees may be shaped differently, but they
      // test the same triangles with the same numbers, so the nearest t must be identical.
      differ += treeHit(*c, ray.origin, ray.direction) != treeHit(*fresh, ray.origin, ray.direction) ? 1 : 0;
    }
    EXPECT_EQ(differ, 0);
  }
}

// Straight down onto z = 0 at (x, y): t is 0.5 on a hit.
float downAt(const MeshComponent& c, float x, float y) { return treeHit(c, {x, y, 5}, {0, 0, -10}); }

TEST(CollisionTree, ARefitFollowsCornersThatBecomeFiniteAndListsThatChangeLength) {
  // The unit square as two triangles; the second has a NaN corner at first.
  Component c = makeComponent({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {kNaN, 1, 0}}, {0, 1, 2, 0, 2, 3});
  // There is no model yet, so asking for a refit has to build one. The point (0.8, 0.2) lies in
  // the first triangle and (0.2, 0.8) in the second.
  buildCollisionModel(c.get(), true);
  EXPECT_FLOAT_EQ(downAt(*c, 0.8f, 0.2f), 0.5f);
  EXPECT_LT(downAt(*c, 0.2f, 0.8f), 0.0f);
  c->vertices[3].position.x = 0;
  buildCollisionModel(c.get(), true);
  EXPECT_FLOAT_EQ(downAt(*c, 0.2f, 0.8f), 0.5f) << "the NaN triangle stays in the tree";

  releaseCollisionModel(c.get());
  // Only the count changes; the array still holds all six indices, so setting it back to 6 brings
  // the second triangle back.
  c->indexCount = 3;
  buildCollisionModel(c.get(), true);
  EXPECT_LT(downAt(*c, 0.2f, 0.8f), 0.0f);
  c->indexCount = 6;
  buildCollisionModel(c.get(), true);
  EXPECT_FLOAT_EQ(downAt(*c, 0.2f, 0.8f), 0.5f) << "rebuilt for the longer list";
  c->indexCount = 3;
  buildCollisionModel(c.get(), true);
  EXPECT_LT(downAt(*c, 0.2f, 0.8f), 0.0f) << "and for the shorter one";
  EXPECT_FLOAT_EQ(downAt(*c, 0.8f, 0.2f), 0.5f);
}

// The three indices would form one triangle as a strip or a fan too, yet only the plain list may
// get a model. Without one, a ray must report a miss.
TEST(CollisionModel, OnlyTriangleListsGetOne) {
  for (int32_t type : {kPrimitivePoints, kPrimitiveLines, kPrimitiveLineStrip, kPrimitiveTriangles,
                       kPrimitiveTriangleStrip, kPrimitiveTriangleFan}) {
    Component c = makeComponent({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}, type);
    buildCollisionModel(c.get(), true);
    EXPECT_EQ(c->collisionModel != nullptr, type == kPrimitiveTriangles) << "primitive type " << type;
    EXPECT_EQ(downAt(*c, 0.8f, 0.2f) >= 0.0f, type == kPrimitiveTriangles) << "primitive type " << type;
  }
}

// Each case damages a good unit square before the first build, then checks whether a model exists,
// which half of the square can still be hit, and what is logged.
TEST(CollisionModel, InconsistentComponentsAreReadInBoundsAndLogged) {
  struct Case {
    const char* name;
    std::function<void(MeshComponent&)> spoil;
    bool model;
    bool lowerRightHits, upperLeftHits;  // the square's two triangles
    // A piece of text the log must contain; an empty one demands an empty log.
    const char* logged;
  };
  // The square has 4 vertices and the indices 0, 1, 2 and 0, 2, 3, so damage to vertex 3 or to the
  // last three indices costs only the upper left half. Lowering a count leaves the arrays at their
  // full size.
  const Case cases[] = {
      {"good", [](MeshComponent&) {}, true, true, true, ""},
      {"index past the vertices", [](MeshComponent& c) { c.indices[5] = 4; }, true, true, false,
       "buildCollisionModel: 1 of 2 triangles name a vertex past vertex_count 4; they cannot be hit"},
      {"index far past", [](MeshComponent& c) { c.indices[3] = 65535; }, true, true, false, "1 of 2 triangles"},
      {"too few vertices", [](MeshComponent& c) { c.vertexCount = 3; }, true, true, false,
       "past vertex_count 3"},
      {"indices not whole triangles", [](MeshComponent& c) { c.indexCount = 5; }, true, true, false,
       "buildCollisionModel: index_count 5 is not a multiple of 3; the last 2 indices are left out"},
      {"NaN corner", [](MeshComponent& c) { c.vertices[3].position.y = kNaN; }, true, true, false, ""},
      {"every corner NaN", [](MeshComponent& c) { for (int i = 0; i < 4; ++i) c.vertices[i].position.x = kNaN; },
       true, false, false, ""},
      {"infinite corner", [](MeshComponent& c) { c.vertices[3].position.x = -kInf; }, true, true, false, ""},
      {"no vertex array", [](MeshComponent& c) { std::free(c.vertices); c.vertices = nullptr; }, false, false, false,
       "buildCollisionModel: 4 vertices but no vertex array"},
      {"no index array", [](MeshComponent& c) { std::free(c.indices); c.indices = nullptr; }, false, false, false,
       "buildCollisionModel: 6 indices but no index array"},
      {"negative count", [](MeshComponent& c) { c.indexCount = -6; }, false, false, false,
       "buildCollisionModel: negative count (4 vertices, -6 indices)"},
      {"no indices", [](MeshComponent& c) { c.indexCount = 0; }, false, false, false, ""},
  };
  for (const Case& test : cases) {
    test::LogCapture log;
    Component c = makeComponent({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
    test.spoil(*c);
    buildCollisionModel(c.get(), false);
    // The second call goes through the refit path, or tries again where no model was made; damage
    // must be handled the same way there.
    buildCollisionModel(c.get(), true);
    EXPECT_EQ(c->collisionModel != nullptr, test.model) << test.name;
    EXPECT_EQ(downAt(*c, 0.8f, 0.2f) >= 0.0f, test.lowerRightHits) << test.name;
    EXPECT_EQ(downAt(*c, 0.2f, 0.8f) >= 0.0f, test.upperLeftHits) << test.name;
    if (*test.logged != '\0') {
      EXPECT_NE(log.text().find(test.logged), std::string::npos) << test.name << ": " << log.text();
    } else {
      EXPECT_EQ(log.text(), "") << test.name;
    }
  }
}

TEST(CollisionModel, RaysAlongTheAxesHitEdgesAndUnusableRaysFindNothing) {
  Component c = makeComponent({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2});
  buildCollisionModel(c.get(), false);
  // The ray runs parallel to the sides of the box and, at x = 1, exactly within one of them, so
  // the box test must count its own boundary as inside.
  EXPECT_FLOAT_EQ(downAt(*c, 1.0f, 0.5f), 0.5f) << "on the edge at the box's face";
  EXPECT_FLOAT_EQ(downAt(*c, 1.0f, 1.0f), 0.5f) << "on the corner";
  EXPECT_LT(downAt(*c, 1.001f, 0.5f), 0.0f);
  EXPECT_LT(downAt(*c, 0.5f, -0.001f), 0.0f);
  float t = 0;
  EXPECT_FALSE(collisionRayHit(*c, {kNaN, 0.2f, 5}, {0, 0, -10}, 1.0f, t));
  EXPECT_FALSE(collisionRayHit(*c, {0.8f, 0.2f, 5}, {0, 0, -kInf}, 1.0f, t));
  EXPECT_FALSE(collisionRayHit(*c, {0.8f, 0.2f, 5}, {0, 0, -10}, 0.4f, t)) << "the hit lies past tMax";
  // An assertion, because t means something only after a hit.
  ASSERT_TRUE(collisionRayHit(*c, {0.8f, 0.2f, 5}, {0, 0, -10}, 1.0f, t));
  EXPECT_FLOAT_EQ(t, 0.5f);
}

}  // namespace
}  // namespace quarix
