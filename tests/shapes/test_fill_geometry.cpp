// Filling outlines: the tessellator bridge's triangle lists (intersection
// points, contours, winding rules, a store without room) and fillPolygon's
// triangles in a builder (fill rules on a self-intersecting star and on a
// square with a hole, colour, material, texture coordinates, refusals).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "objects/test_log_capture.h"
#include "shapes/fill_geometry.h"
#include "shapes/fill_tessellator.h"

namespace quarix {
namespace {

// Checks fills mostly by area: small helpers make outlines whose filled area can be worked out on
// paper, and the unsigned areas of the resulting triangles are summed and compared with it, so how
// an outline is cut up does not matter there. One helper drives the tessellator by hand, in the
// order rule, begin, vertices with contour breaks, end; the other goes through fillPolygon and
// reads the components after commit. A point whose connected value is 0 begins a contour. The
// tessellator is reached without a handle, so its rule and open polygon are state shared between
// calls.
constexpr double kPi = 3.14159265358979323846;

PathPointList square(float x0, float y0, float side, bool clockwise = false) {
  PathPointList points{{x0, y0, 1, 0}, {x0 + side, y0, 1, 1}, {x0 + side, y0 + side, 1, 1}, {x0, y0 + side, 1, 1}};
  // Exchanging the second and fourth corners reverses the direction; both have connected 1, so the
  // move stays first and the flags remain right.
  if (clockwise) std::swap(points[1], points[3]);
  return points;
}

PathPointList polyline(std::initializer_list<std::pair<float, float>> corners) {
  PathPointList points;
  for (const auto& [x, y] : corners) points.push_back({x, y, 1, static_cast<uint8_t>(points.empty() ? 0 : 1)});
  return points;
}

// The first point of b keeps its connected value of 0, which is what makes b a contour of its own
// and not a continuation of a.
PathPointList joined(PathPointList a, const PathPointList& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A five-pointed star drawn as one self-intersecting contour: every second
// vertex of a regular pentagon of circumradius `radius`.
PathPointList star(float radius, bool reversed = false) {
  PathPointList points;
  for (int k = 0; k < 5; ++k) {
    // Reversed visits the vertices 0, 4, 3, 2, 1: the same starting tip, with the opposite
    // winding.
    const int vertex = reversed ? (5 - k) % 5 : k;
    // A step of 4 pi / 5 is 144 degrees, so five steps make two full turns; that is why the
    // pentagon in the middle is wound twice and the tips once.
    const double angle = kPi / 2 + vertex * 4 * kPi / 5;
    points.push_back({static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle)), 1,
                      static_cast<uint8_t>(k == 0 ? 0 : 1)});
  }
  return points;
}

// Half the cross product of two sides, made positive so that a triangle's direction does not
// matter. Triangles that overlap count twice in a sum, so covering a part twice shows as too large
// an area.
double triangleArea(const PathPoint& a, const PathPoint& b, const PathPoint& c) {
  return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
}

// The bridge on its own: the filled area of an outline under a rule.
struct Tessellated {
  PathPointList store;
  std::vector<uint16_t> indices;
  bool ok = false;
  double area = 0;
};

Tessellated tessellate(const PathPointList& outline, uint8_t rule, size_t capacity = kMaxTessPoints) {
  Tessellated result;
  EXPECT_TRUE(createTessellator());
  // The room is reserved first because tessVertex is given addresses inside the store: a push that
  // made the vector reallocate would leave the earlier ones dangling. The spare room also takes
  // the crossings the tessellator appends.
  result.store.reserve(capacity);
  setWindingRule(rule);
  beginTessPolygon(result.store, result.indices);
  bool started = false;
  for (const PathPoint& point : outline) {
    // A break is asked for only at moves after the first, so two joined squares give one call of
    // nextTessContour.
    if (point.connected == 0 && started) nextTessContour();
    started = true;
    result.store.push_back(point);
    tessVertex(&result.store.back());
  }
  result.ok = endTessPolygon();
  EXPECT_EQ(result.indices.size() % 3, 0u);
  for (size_t i = 0; i + 2 < result.indices.size(); i += 3) {
    for (size_t j = 0; j < 3; ++j) EXPECT_LT(result.indices[i + j], result.store.size());
    result.area += triangleArea(result.store[result.indices[i]], result.store[result.indices[i + 1]],
                                result.store[result.indices[i + 2]]);
  }
  return result;
}

// The star's inner pentagon has circumradius R cos 72 / cos 36; each of
// the ten triangles between the centre, a tip and an inner corner has area
// R r sin(36) / 2.
double starWhole(double radius) {
  const double inner = radius * std::cos(2 * kPi / 5) / std::cos(kPi / 5);
  return 10 * radius * inner * std::sin(kPi / 5) / 2;
}
double starPentagon(double radius) {
  const double inner = radius * std::cos(2 * kPi / 5) / std::cos(kPi / 5);
  // Five triangles of inner * inner * sin(72 degrees) / 2 give the factor 2.5. For a radius of 50
  // the pentagon is about 867.2 and the whole star about 2806.4, which leaves about 1939.2 for the
  // tips.
  return 2.5 * inner * inner * std::sin(2 * kPi / 5);
}

// A doubled square has winding 2 everywhere inside, so odd leaves nothing while non-zero and at
// least two keep all 100. The star shows the same within one contour, with winding 1 in its tips
// and 2 in its pentagon.
TEST(FillTessellator, WindingRulesOnContours) {
  struct Case {
    const char* why;
    PathPointList outline;
    uint8_t rule;
    double area;
  };
  const double whole = starWhole(50), pentagon = starPentagon(50);
  const Case cases[] = {
      {"one square, non-zero", square(0, 0, 10), 0, 100},
      {"the same square twice, odd: nothing", joined(square(0, 0, 10), square(0, 0, 10)), 1, 0},
      {"the same square twice, non-zero: the square", joined(square(0, 0, 10), square(0, 0, 10)), 0, 100},
      {"the same square twice, at least two: the square", joined(square(0, 0, 10), square(0, 0, 10)), 4, 100},
      {"a rule byte of 9 is non-zero", joined(square(0, 0, 10), square(0, 0, 10)), 9, 100},
      {"the star under the odd rule: its points only", star(50), 1, whole - pentagon},
      {"the star under non-zero: all of it", star(50), 0, whole},
      {"the star under at least two: the pentagon its lines cross around", star(50), 4, pentagon},
      // Without a normal the tessellator turns the outline so that most of
      // it winds positively, whichever way it was drawn.
      {"positive, either way round: all of it", star(50, true), 2, whole},
      {"negative: nothing", star(50), 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Tessellated result = tessellate(c.outline, c.rule);
    EXPECT_TRUE(result.ok);
    // The added 1 leaves a margin of 0.001 where the expected area is 0; for the whole star the
    // margin is about 2.8.
    EXPECT_NEAR(result.area, c.area, 1e-3 * (c.area + 1));
  }
}

TEST(FillTessellator, AFigureEightFillsThroughItsCrossing) {
  // From (0, 0) to (10, 10), down to (10, 0), to (0, 10): the sides cross
  // at (5, 5), which the tessellator adds to the store.
  const PathPointList eight{{0, 0, 3, 0}, {10, 10, 3, 1}, {10, 0, 3, 1}, {0, 10, 3, 1}};
  const Tessellated result = tessellate(eight, 0);
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.store.size(), 5u);
  const PathPoint& crossing = result.store[4];
  EXPECT_FLOAT_EQ(crossing.x, 5);
  EXPECT_FLOAT_EQ(crossing.y, 5);
  EXPECT_FLOAT_EQ(crossing.w, 0);
  EXPECT_EQ(crossing.connected, 0);
  EXPECT_NE(std::find(result.indices.begin(), result.indices.end(), 4), result.indices.end());
  // Each lobe is a triangle with a base of 10 and a height of 5, so 25 apiece. They wind in
  // opposite directions, and non-zero fills both.
  EXPECT_NEAR(result.area, 50, 1e-3);
}

TEST(FillTessellator, AStoreWithoutRoomForACrossingFailsInsteadOfMoving) {
  // The store's capacity is the outline's own points: appending the
  // crossing would move every point under the tessellator.
  const PathPointList eight{{0, 0, 1, 0}, {10, 10, 1, 1}, {10, 0, 1, 1}, {0, 10, 1, 1}};
  Tessellated result;
  ASSERT_TRUE(createTessellator());
  result.store.reserve(eight.size());
  const PathPoint* first = nullptr;
  setWindingRule(0);
  beginTessPolygon(result.store, result.indices);
  for (const PathPoint& point : eight) {
    result.store.push_back(point);
    if (first == nullptr) first = result.store.data();
    tessVertex(&result.store.back());
  }
  // Failure leaves no partial result: there are no indices, and the store has neither moved nor
  // grown, so each address handed to tessVertex still points at its outline point.
  EXPECT_FALSE(endTessPolygon());
  EXPECT_TRUE(result.indices.empty());
  EXPECT_EQ(result.store.data(), first);
  EXPECT_EQ(result.store.size(), eight.size());
}

// fillPolygon into a builder: the committed triangles, their area and
// their vertices.
struct Filled {
  int result = 0;
  double area = 0;
  std::vector<Vertex> vertices;
  std::vector<Material> materials;
};

Filled fill(const PathPointList& outline, uint8_t rule, uint32_t colour = 0x00FF00FFu) {
  Filled filled;
  ModelBuilder builder;
  filled.result = fillPolygon(builder, outline, rule, colour, nullptr, 0, 0, 100, 100);
  builder.commit();
  for (const MeshComponent* component : builder.components) {
    EXPECT_EQ(component->primitiveType, kPrimitiveTriangles);
    filled.materials.push_back(component->material);
    for (int32_t i = 0; i + 2 < component->indexCount; i += 3) {
      const auto at = [&](int32_t k) {
        // Indices count from the start of their own component's vertices. The position is repacked
        // as a PathPoint to share triangleArea, which ignores the z put in third place.
        const Vec3& p = component->vertices[component->indices[i + k]].position;
        return PathPoint{p.x, p.y, p.z, 0};
      };
      filled.area += triangleArea(at(0), at(1), at(2));
    }
    filled.vertices.insert(filled.vertices.end(), component->vertices, component->vertices + component->vertexCount);
  }
  return filled;
}

TEST(FillPolygon, EvenOddAgainstNonZero) {
  struct Case {
    const char* why;
    PathPointList outline;
    uint8_t rule;
    double area;
  };
  const double whole = starWhole(40), pentagon = starPentagon(40);
  // The windings in the inner square add up to 2 here, which is even but not zero, so the rules
  // disagree. With the inner contour reversed they cancel to 0, and both rules leave the hole out.
  const PathPointList holeSameWay = joined(square(0, 0, 30), square(10, 10, 10));
  const PathPointList holeReversed = joined(square(0, 0, 30), square(10, 10, 10, true));
  const Case cases[] = {
      {"star, odd", star(40), 1, whole - pentagon},
      {"star, non-zero", star(40), 0, whole},
      {"hole wound the same way, odd: a ring", holeSameWay, 1, 900 - 100},
      {"hole wound the same way, non-zero: all of it", holeSameWay, 0, 900},
      {"hole wound the other way, odd: a ring", holeReversed, 1, 800},
      {"hole wound the other way, non-zero: a ring too", holeReversed, 0, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Filled filled = fill(c.outline, c.rule);
    EXPECT_EQ(filled.result, 0);
    EXPECT_NEAR(filled.area, c.area, 1e-3 * c.area);
  }
}

// A flattened circle as flattening gives it: each curve's start twice.
PathPointList flattenedCircle(float radius, int pieces) {
  PathPointList points{{radius, 0, 1, 0}};
  for (int i = 0; i < pieces; ++i) {
    const double angle = 2 * kPi * i / pieces;
    const PathPoint p{static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle)), 1, 1};
    points.push_back(p);
    // With 32 pieces this repeats 8 points, and the start also comes as the move and as the
    // closing point: 42 points for 32 distinct corners. The repeats are sides of no length, which
    // must not change the area.
    if (i % 4 == 0) points.push_back(p);
  }
  points.push_back({radius, 0, 1, 1});
  return points;
}

TEST(FillPolygon, ConvexConcaveAndWindingOutlinesUnderEachRule) {
  struct Case {
    const char* why;
    PathPointList outline;
    uint8_t rule;
    double area;
  };
  // About 2809.3, against 2827.4 for a true circle; the margin of about 2.8 is narrow enough to
  // tell the two apart.
  const double circle = 0.5 * 32 * 30 * 30 * std::sin(2 * kPi / 32);  // its polygon of 32 sides
  const PathPointList concave = polyline({{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}});
  const Case cases[] = {
      {"a flattened circle, non-zero", flattenedCircle(30, 32), 0, circle},
      {"a flattened circle, odd", flattenedCircle(30, 32), 1, circle},
      {"a flattened circle, positive", flattenedCircle(30, 32), 2, circle},
      {"a flattened circle, negative: nothing", flattenedCircle(30, 32), 3, 0},
      {"a flattened circle, at least two: nothing", flattenedCircle(30, 32), 4, 0},
      {"a clockwise square, positive: all of it", square(0, 0, 10, true), 2, 100},
      {"an L, non-zero", concave, 0, 500},
      {"an L, odd", concave, 1, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Filled filled = fill(c.outline, c.rule);
    // The result is 0 even where the rule fills nothing: an empty fill is not a refusal.
    EXPECT_EQ(filled.result, 0);
    EXPECT_NEAR(filled.area, c.area, 1e-3 * (c.area + 1));
  }
}

TEST(FillPolygon, VerticesTakeTheColourTheThirdValueAndTheBox) {
  // The box passed below starts at (10, 20) with sides of 50, so these points lie on its corners:
  // (10, 20) gets the texture coordinates (0, 1), (60, 20) gets (1, 1) and (60, 70) gets (1, 0).
  const PathPointList outline{{10, 20, 4, 0}, {60, 20, 4, 1}, {60, 70, 4, 1}};
  ModelBuilder builder;
  ASSERT_EQ(fillPolygon(builder, outline, 0, 0x80FF40FFu, nullptr, 10, 20, 50, 50), 0);
  builder.commit();
  ASSERT_EQ(builder.components.size(), 1u);
  const MeshComponent& component = *builder.components[0];
  const Material& material = component.material;
  EXPECT_EQ(material.diffuse, 0x80FF40FFu);
  EXPECT_FALSE(material.lighting);
  EXPECT_FALSE(material.zbuffer);
  EXPECT_FALSE(material.zwriteEnable);
  EXPECT_FALSE(material.backfaceCulling);
  EXPECT_FALSE(material.normalizeNormals);
  EXPECT_EQ(material.smoothingGroup, 1);
  EXPECT_EQ(material.texture[0].texture, nullptr);
  ASSERT_EQ(component.indexCount, 3);
  for (int32_t i = 0; i < 3; ++i) {
    const Vertex& v = component.vertices[component.indices[i]];
    EXPECT_FLOAT_EQ(v.position.z, 4);
    // u across the box from its left, v from its bottom up.
    EXPECT_FLOAT_EQ(v.texcoord0.x, (v.position.x - 10) / 50);
    EXPECT_FLOAT_EQ(v.texcoord0.y, 1 - (v.position.y - 20) / 50);
  }
}

TEST(FillPolygon, EachFillIsABatchOfItsOwn) {
  ModelBuilder builder;
  ASSERT_EQ(fillPolygon(builder, square(0, 0, 10), 0, 0xFF0000FFu, nullptr, 0, 0, 10, 10), 0);
  // Colour, texture and box are those of the first call, so looking alike must not merge two
  // fills; the smoothing group goes up from 1 to 2.
  ASSERT_EQ(fillPolygon(builder, square(20, 0, 10), 0, 0xFF0000FFu, nullptr, 0, 0, 10, 10), 0);
  builder.commit();
  ASSERT_EQ(builder.components.size(), 2u);
  EXPECT_EQ(builder.components[1]->material.smoothingGroup, 2);
}

TEST(FillPolygon, DegenerateAndRefusedOutlines) {
  struct Case {
    const char* why;
    PathPointList outline;
    int result;
    const char* message;  // null: nothing logged
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  PathPointList tooMany;
  // The condition i <= kMaxTessPoints adds one point more than the limit. The points lie on a grid
  // 300 wide with finite coordinates, so the refusal can only come from their number.
  for (size_t i = 0; i <= kMaxTessPoints; ++i) {
    tooMany.push_back({static_cast<float>(i % 300), static_cast<float>(i / 300), 1, static_cast<uint8_t>(i > 0)});
  }
  const Case cases[] = {
      {"one point does nothing", {{1, 1, 1, 0}}, 0, nullptr},
      {"a straight outline has no area", {{0, 0, 1, 0}, {5, 0, 1, 1}, {10, 0, 1, 1}}, 0, nullptr},
      {"a point that is not a number", {{0, 0, 1, 0}, {nan, 0, 1, 1}, {10, 10, 1, 1}}, -1,
       "fillPolygon: the outline has a point that is not a finite number; it is not filled"},
      {"more points than 16-bit positions", tooMany, -1,
       "fillPolygon: an outline of 65537 points is more than 65536; it is not filled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::LogCapture log;
    const Filled filled = fill(c.outline, 0);
    // Nothing to draw gives 0 in silence, while a refusal gives -1 and logs its reason; both leave
    // an area of 0.
    EXPECT_EQ(filled.result, c.result);
    EXPECT_EQ(filled.area, 0);
    if (c.message == nullptr) {
      EXPECT_EQ(log.text(), "");
    } else {
      EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text();
    }
  }
}

TEST(FillPolygon, ABoxWithoutWidthOrHeightGivesCoordinatesZero) {
  ModelBuilder builder;
  // With both sizes 0, a plain division would give 0 / 0 at the near corner and infinity at x =
  // 10. Each fraction is taken as 0 instead, and v, being 1 minus its fraction, comes out as 1.
  ASSERT_EQ(fillPolygon(builder, square(0, 0, 10), 0, 0xFFFFFFFFu, nullptr, 0, 0, 0, 0), 0);
  builder.commit();
  ASSERT_EQ(builder.components.size(), 1u);
  const MeshComponent& component = *builder.components[0];
  for (int32_t i = 0; i < component.vertexCount; ++i) {
    EXPECT_EQ(component.vertices[i].texcoord0.x, 0.0f);
    EXPECT_EQ(component.vertices[i].texcoord0.y, 1.0f);
  }
}

}  // namespace
}  // namespace quarix
