// Stroking outlines: hairlines as line strips, thick strokes as triangles
// with caps and joins at known points, widths per point, texture u along the
// path by stroke type, splitting past 16-bit indices and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "objects/test_log_capture.h"
#include "renderers/texture.h"
#include "shapes/stroke_geometry.h"
#include "shapes/stroke_texcoords.h"

namespace quarix {
namespace {

struct Corner {
  float x, y;
};

struct Stroked {
  int result = 0;
  std::vector<std::vector<Corner>> triangles;
  std::vector<Vertex> vertices;  // every triangle corner, in order
  std::vector<const MeshComponent*> lineComponents;
  ModelBuilder builder;

  bool hasVertexAt(float x, float y, float within = 1e-4f) const {
    return std::any_of(vertices.begin(), vertices.end(), [&](const Vertex& v) {
      return std::fabs(v.position.x - x) <= within && std::fabs(v.position.y - y) <= within;
    });
  }
  float minX() const { return extreme([](const Vertex& v) { return v.position.x; }, false); }
  float maxX() const { return extreme([](const Vertex& v) { return v.position.x; }, true); }
  float minY() const { return extreme([](const Vertex& v) { return v.position.y; }, false); }
  float maxY() const { return extreme([](const Vertex& v) { return v.position.y; }, true); }
  double area() const {
    double sum = 0;
    for (const auto& t : triangles) {
      sum += std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) / 2;
    }
    return sum;
  }

private:
  template <typename Get>
  float extreme(Get get, bool greatest) const {
    float best = greatest ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    for (const Vertex& v : vertices) best = greatest ? std::max(best, get(v)) : std::min(best, get(v));
    return best;
  }
};

struct StrokeArgs {
  bool closed = false;
  float width = 4;
  int32_t cap = kCapButt;
  int32_t join = kJoinBevel;
  float miterLimit = 10;
  uint32_t colour = 0xFF0000FFu;
  int32_t type = kStrokeStretch;
  float length = 1;
  const TextureRecord* texture = nullptr;
};

void stroke(Stroked& out, const PathPointList& points, const StrokeArgs& a) {
  out.result = strokePolyline(out.builder, points, a.closed, a.length, a.width, a.cap, a.join, a.type, a.miterLimit,
                              a.colour, a.texture);
  out.builder.commit();
  for (const MeshComponent* component : out.builder.components) {
    if (component->primitiveType == kPrimitiveLines) {
      out.lineComponents.push_back(component);
      continue;
    }
    for (int32_t i = 0; i + 2 < component->indexCount; i += 3) {
      std::vector<Corner> triangle;
      for (int32_t k = 0; k < 3; ++k) {
        const Vertex& v = component->vertices[component->indices[i + k]];
        triangle.push_back({v.position.x, v.position.y});
        out.vertices.push_back(v);
      }
      out.triangles.push_back(triangle);
    }
  }
}

PathPointList polyline(std::initializer_list<Corner> corners) {
  PathPointList points;
  for (const Corner& c : corners) points.push_back({c.x, c.y, 1, static_cast<uint8_t>(points.empty() ? 0 : 1)});
  return points;
}

TEST(StrokePolyline, AHairlineIsALineStripWithItsAlphaScaled) {
  Stroked out;
  StrokeArgs args;
  args.width = 0.5f;
  stroke(out, polyline({{0, 0}, {10, 0}, {10, 10}}), args);
  ASSERT_EQ(out.result, 0);
  ASSERT_EQ(out.lineComponents.size(), 1u);
  const MeshComponent& lines = *out.lineComponents[0];
  EXPECT_EQ(lines.material.diffuse, 0xFF00007Fu);  // 0.5 x 255, cut to 127
  EXPECT_EQ(lines.indexCount, 4);                   // the two segments of the strip
  EXPECT_TRUE(out.triangles.empty());
}

TEST(StrokePolyline, ClosedHairlinesReturnToTheirStart) {
  Stroked out;
  StrokeArgs args;
  args.width = 1;
  args.closed = true;
  stroke(out, polyline({{0, 0}, {10, 0}, {10, 10}}), args);
  ASSERT_EQ(out.lineComponents.size(), 1u);
  EXPECT_EQ(out.lineComponents[0]->indexCount, 6);
  EXPECT_EQ(out.lineComponents[0]->material.diffuse, 0xFF0000FFu);
}

TEST(StrokePolyline, CapsOnAStraightStroke) {
  struct Case {
    const char* why;
    int32_t cap;
    size_t triangles;
    float minX, maxX;
    double area;
  };
  // Width 4 from (0, 0) to (10, 0): a 10 x 4 band; square caps add 2 x 4 at
  // each end; round ones half an octagon of radius 2 (its table has eight
  // points, two on the axis).
  const double halfOctagon = std::sqrt(2.0) * 4;
  const Case cases[] = {
      {"butt: 6 vertices, 4 triangles", kCapButt, 4, 0, 10, 40},
      {"square: the outline grows by 2 at each end", kCapSquare, 8, -2, 12, 56},
      {"round", kCapRound, 4 + 2 * 4, -2, 12, 40 + 2 * halfOctagon},
      {"an unknown cap draws none", 7, 4, 0, 10, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Stroked out;
    StrokeArgs args;
    args.cap = c.cap;
    stroke(out, polyline({{0, 0}, {10, 0}}), args);
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(out.triangles.size(), c.triangles);
    EXPECT_NEAR(out.minX(), c.minX, 1e-4);
    EXPECT_NEAR(out.maxX(), c.maxX, 1e-4);
    EXPECT_NEAR(out.minY(), -2, 1e-4);
    EXPECT_NEAR(out.maxY(), 2, 1e-4);
    EXPECT_NEAR(out.area(), c.area, 1e-3);
  }
}

TEST(StrokePolyline, TheBandsSidesAndTextureCoordinates) {
  Stroked out;
  StrokeArgs args;
  stroke(out, polyline({{0, 0}, {10, 0}}), args);
  ASSERT_EQ(out.triangles.size(), 4u);
  // Side A lies left of the direction (y up): v 1; side B v 0; the centre
  // line 0.5. Stretched over a length of 1, u runs 0 to its clamp.
  for (const Vertex& v : out.vertices) {
    const float expectedV = v.position.y > 0 ? 1.0f : v.position.y < 0 ? 0.0f : 0.5f;
    EXPECT_FLOAT_EQ(v.texcoord0.y, expectedV);
    EXPECT_FLOAT_EQ(v.texcoord0.x, v.position.x == 0 ? 0.0f : 0.99f);
  }
}

TEST(StrokePolyline, JoinsAtARightAngle) {
  struct Case {
    const char* why;
    int32_t join;
    float miterLimit;
    bool tip;        // a vertex at the outer corner (11, -1)
    size_t triangles;
  };
  // Width 2 along x to (10, 0), then up: a left turn, so the join goes on
  // the right side (side B).
  const Case cases[] = {
      {"miter with limit 10: a tip at the outer corner", kJoinMiter, 10, true, 8 + 2},
      {"miter with limit 1.2: (1 + 0) x 1.44 < 2, bevelled", kJoinMiter, 1.2f, false, 8 + 1},
      {"bevel", kJoinBevel, 10, false, 8 + 1},
      {"none", kJoinNone, 10, false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Stroked out;
    StrokeArgs args;
    args.width = 2;
    args.join = c.join;
    args.miterLimit = c.miterLimit;
    stroke(out, polyline({{0, 0}, {10, 0}, {10, 10}}), args);
    EXPECT_EQ(out.triangles.size(), c.triangles);
    EXPECT_EQ(out.hasVertexAt(11, -1), c.tip);
    EXPECT_TRUE(out.hasVertexAt(10, -1));  // the first segment's far corner
    EXPECT_TRUE(out.hasVertexAt(11, 0));   // the second segment's near corner
  }
}

TEST(StrokePolyline, ARoundJoinFollowsTheJointsCircle) {
  Stroked out;
  StrokeArgs args;
  args.width = 10;
  args.join = kJoinRound;
  // The joint (10, 0) has width 10, the point after it 30. The arc is the
  // joint's: radius 5 about it (a twelve-point circle), on the outer side,
  // through 300 and 330 degrees from (10, -5) round to (15, 0).
  PathPointList points = polyline({{0, 0}, {10, 0}, {10, 10}});
  points[2].w = 3;
  stroke(out, points, args);
  size_t onArc = 0;
  for (const Vertex& v : out.vertices) {
    const float dx = v.position.x - 10, dy = v.position.y;
    if (dx > 1e-3f && dy < -1e-3f) {
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 5, 1e-4) << v.position.x << ", " << v.position.y;
      ++onArc;
    }
  }
  // Each arc point is a corner of two fan triangles.
  EXPECT_EQ(onArc, 2u * 2);
  EXPECT_EQ(out.triangles.size(), 8u + 3);
}

TEST(StrokePolyline, AGentleTurnStartsTheInnerHalfAtThePreviousCorner) {
  // About 17 degrees to the left (unit dot product 0.958 > 0.85): the second
  // segment's inner (left, A) half starts at the first one's far corner
  // (10, 1) instead of its own (9.713, 0.958).
  Stroked out;
  StrokeArgs args;
  args.width = 2;
  stroke(out, polyline({{0, 0}, {10, 0}, {20, 3}}), args);
  const float length = std::sqrt(109.0f);
  EXPECT_TRUE(out.hasVertexAt(10, 1));
  EXPECT_FALSE(out.hasVertexAt(10 - 3 / length, 10 / length));
  // The join is on the outer side all the same.
  EXPECT_TRUE(out.hasVertexAt(10, -1));
  EXPECT_TRUE(out.hasVertexAt(10 + 3 / length, -10 / length));
}

TEST(StrokePolyline, AClosedSquareHasNoCapsAndFourJoins) {
  Stroked out;
  StrokeArgs args;
  args.width = 2;
  args.closed = true;
  args.cap = kCapSquare;
  args.join = kJoinMiter;
  stroke(out, polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), args);
  // Four sides of four triangles, four miter joins of two; the square caps
  // would have reached 2 beyond the corners' tips.
  EXPECT_EQ(out.triangles.size(), 4u * 4 + 4 * 2);
  for (Corner tip : {Corner{11, -1}, Corner{11, 11}, Corner{-1, 11}, Corner{-1, -1}}) {
    EXPECT_TRUE(out.hasVertexAt(tip.x, tip.y)) << tip.x << ", " << tip.y;
  }
  EXPECT_NEAR(out.minX(), -1, 1e-4);
  EXPECT_NEAR(out.maxX(), 11, 1e-4);
}

TEST(StrokePolyline, RepeatedPointsAddNothing) {
  Stroked once, twice;
  StrokeArgs args;
  args.join = kJoinRound;
  stroke(once, polyline({{0, 0}, {10, 0}, {20, 5}}), args);
  stroke(twice, polyline({{0, 0}, {0, 0}, {10, 0}, {10, 0}, {20, 5}}), args);
  EXPECT_EQ(once.triangles.size(), twice.triangles.size());
  EXPECT_NEAR(once.area(), twice.area(), 1e-6);
}

TEST(StrokePolyline, RoundCapsBelowARadiusOfTwoTenthsUseFourPoints) {
  // Width 2 at a factor of 0.15: radius 0.15; the four-point circle puts
  // one point ahead of each end.
  Stroked out;
  StrokeArgs args;
  args.width = 2;
  args.cap = kCapRound;
  PathPointList points = polyline({{0, 0}, {10, 0}});
  for (PathPoint& point : points) point.w = 0.15f;
  stroke(out, points, args);
  EXPECT_EQ(out.triangles.size(), 4u + 2 + 2);
  EXPECT_NEAR(out.maxX(), 10.15, 1e-4);
  EXPECT_NEAR(out.minX(), -0.15, 1e-4);
}

TEST(StrokePolyline, EveryMoveEndsAPolylineWithItsCaps) {
  Stroked out;
  StrokeArgs args;
  args.cap = kCapSquare;
  PathPointList points = polyline({{0, 0}, {10, 0}});
  const PathPointList second = polyline({{0, 20}, {10, 20}});
  points.insert(points.end(), second.begin(), second.end());
  stroke(out, points, args);
  EXPECT_EQ(out.triangles.size(), 2u * (4 + 4));
  EXPECT_TRUE(out.hasVertexAt(-2, 22));
  EXPECT_TRUE(out.hasVertexAt(12, -2));
}

TEST(StrokeTexCoords, UAlongThePathByType) {
  struct Case {
    const char* why;
    int32_t type;
    float pathLength, textureLength;
    std::vector<std::pair<float, float>> walks;  // distance walked so far, u there
  };
  const Case cases[] = {
      {"stretch: once over the length, clamped", kStrokeStretch, 40, 40, {{10, 0.25f}, {40, 0.99f}}},
      {"chase: the last texture length", kStrokeChase, 40, 10, {{20, 0}, {30, 0}, {35, 0.5f}, {40, 0.99f}}},
      {"lead with B = 10: 0 to 0.99 over the first 10, then 0.99", kStrokeLead, 40, 10,
       {{5, 0.5f}, {10, 0.99f}, {11, 0.99f}, {40, 0.99f}}},
      {"repeat: one copy per texture length, not clamped", kStrokeRepeat, 40, 10, {{15, 1.5f}, {40, 4}}},
      {"repeat whole: 40 / 15 rounds to 3 copies", kStrokeRepeatWhole, 40, 15, {{20, 1.5f}, {40, 3}}},
      {"an unknown type gives 0", 9, 40, 10, {{20, 0}}},
      {"stretch over no length gives 0, not NaN", kStrokeStretch, 0, 0, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    StrokeTexCoords texcoords(c.type, c.pathLength, c.textureLength);
    float walked = 0;
    for (const auto& [at, u] : c.walks) {
      EXPECT_NEAR(texcoords.walk(at - walked), u, 1e-5) << "at " << at;
      walked = at;
    }
  }
}

TEST(StrokePolyline, ATexturesAspectSetsItsLengthAlongTheStroke) {
  // A 20 x 10 texture on a stroke of width 4: one copy every 8 units.
  Texture picture(kImageRgba, 0, 20, 10);
  TextureRecord record{};
  record.texture = &picture;
  Stroked out;
  StrokeArgs args;
  args.type = kStrokeRepeat;
  args.length = 16;
  args.texture = &record;
  stroke(out, polyline({{0, 0}, {16, 0}}), args);
  ASSERT_FALSE(out.vertices.empty());
  EXPECT_EQ(out.builder.components[0]->material.texture[0].texture, &picture);
  for (const Vertex& v : out.vertices) EXPECT_FLOAT_EQ(v.texcoord0.x, v.position.x / 8);
}

TEST(StrokePolyline, StrokesPastSixteenBitIndicesAreSplitWhole) {
  // 20,000 points of zigzag with bevel joins make some 180,000 stroke
  // vertices: every triangle must still join neighbours, not vertices that
  // a wrapped index finds at the start of the stroke.
  PathPointList points;
  for (int i = 0; i < 20000; ++i) {
    points.push_back({static_cast<float>(i), static_cast<float>((i % 2) * 5), 1, static_cast<uint8_t>(i > 0)});
  }
  Stroked out;
  StrokeArgs args;
  stroke(out, points, args);
  ASSERT_EQ(out.result, 0);
  EXPECT_EQ(out.triangles.size(), 19999u * 4 + 19998u);
  for (const auto& t : out.triangles) {
    for (int k = 0; k < 3; ++k) {
      const float dx = t[k].x - t[(k + 1) % 3].x, dy = t[k].y - t[(k + 1) % 3].y;
      ASSERT_LT(dx * dx + dy * dy, 100.0f) << t[k].x << ", " << t[k].y;
    }
  }
}

TEST(StrokePolyline, AVeryWideRoundStrokeStaysBounded) {
  Stroked out;
  StrokeArgs args;
  args.width = 1e9f;
  args.join = kJoinRound;
  args.cap = kCapRound;
  stroke(out, polyline({{0, 0}, {10, 0}, {10, 10}}), args);
  EXPECT_EQ(out.result, 0);
  EXPECT_LT(out.triangles.size(), 4u * 1024);
}

TEST(StrokePolyline, WidthFactorsOfZeroOrBelowStayFinite) {
  // A point's factor of 0 or below gives that end no width (or a mirrored
  // one): the triangles fold up, nothing breaks.
  for (float factor : {0.0f, -1.0f}) {
    SCOPED_TRACE("factor " + std::to_string(factor));
    Stroked out;
    StrokeArgs args;
    args.join = kJoinRound;
    args.cap = kCapRound;
    PathPointList points = polyline({{0, 0}, {10, 0}, {10, 10}, {20, 10}});
    points[1].w = factor;
    points[2].w = factor;
    stroke(out, points, args);
    EXPECT_EQ(out.result, 0);
    EXPECT_FALSE(out.triangles.empty());
    for (const Vertex& v : out.vertices) ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
  }
}

TEST(StrokePolyline, WidthsAndPointsThatDrawNothing) {
  struct Case {
    const char* why;
    PathPointList points;
    float width;
    int result;
    const char* message;  // null: nothing logged
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  PathPointList wideFactor = polyline({{0, 0}, {10, 0}});
  wideFactor[1].w = 1e38f;
  const Case cases[] = {
      {"one point", polyline({{1, 1}}), 4, 0, nullptr},
      {"a width of 0", polyline({{0, 0}, {10, 0}}), 0, 0, nullptr},
      {"a negative width", polyline({{0, 0}, {10, 0}}), -3, 0, nullptr},
      {"a NaN width", polyline({{0, 0}, {10, 0}}), nan, -1,
       "strokePolyline: the width is not a finite number; nothing is stroked"},
      {"an infinite width", polyline({{0, 0}, {10, 0}}), inf, -1, "strokePolyline: the width is not a finite number"},
      {"a point that is not a number", polyline({{0, 0}, {nan, 0}}), 4, -1,
       "strokePolyline: the outline has a point or width that is not a finite number; it is not stroked"},
      {"a width factor that overflows", wideFactor, 4, -1, "strokePolyline: the outline has a point or width"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::LogCapture log;
    Stroked out;
    StrokeArgs args;
    args.width = c.width;
    stroke(out, c.points, args);
    EXPECT_EQ(out.result, c.result);
    EXPECT_TRUE(out.triangles.empty());
    EXPECT_TRUE(out.lineComponents.empty());
    if (c.message == nullptr) {
      EXPECT_EQ(log.text(), "");
    } else {
      EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text();
    }
  }
}

}  // namespace
}  // namespace quarix
