// Fills, strokes, caps, joins and dashes as the OpenGL renderer draws them
// under Xvfb: pixels inside and outside each piece of geometry, read back
// against the clear colour.
#include <GL/glew.h>

#include <cmath>
#include <utility>

#include "gl_test_fixture.h"
#include "scene3d/model_builder.h"
#include "shapes/fill_geometry.h"
#include "shapes/path_dashes.h"
#include "shapes/stroke_geometry.h"

namespace quarix {
namespace {

// Each packed colour is red, green, blue, alpha from the highest byte down, and must match the
// Rgba of the same name below, which is what the pixels are compared with.
constexpr uint32_t kClear = 0x204060FFu;
constexpr uint32_t kFill = 0x80FF40FFu;
constexpr uint32_t kStroke = 0x00FF00FFu;
const Rgba kClearRgb{0x20, 0x40, 0x60, 255};
const Rgba kFillRgb{0x80, 0xFF, 0x40, 255};
const Rgba kStrokeRgb{0x00, 0xFF, 0x00, 255};

struct Probe {
  int32_t x, y;
  Rgba expected;
};

// The first point gets 0 in its last field, which starts a new outline, and the others get 1,
// which joins them to the point before. The list is still empty when the first value is worked
// out.
PathPointList polyline(std::initializer_list<std::pair<float, float>> corners) {
  PathPointList points;
  for (const auto& [x, y] : corners) points.push_back({x, y, 1, static_cast<uint8_t>(points.empty() ? 0 : 1)});
  return points;
}

// The first point of b keeps its 0, so the two lists remain separate outlines and no line links
// them.
PathPointList joined(PathPointList a, const PathPointList& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ShapesDrawn : public GlRendererTest {
protected:
  // Draws what `build` adds to a builder on the cleared window and checks
  // the probes.
  template <typename Build>
  void expectPixels(const char* what, Build build, std::initializer_list<Probe> probes) {
    SCOPED_TRACE(what);
    ModelBuilder builder;
    build(builder);
    // The components are read from the builder only after the commit.
    builder.commit();
    renderer_->setClearColor(kClear);
    renderer_->beginFrame();
    useWindowProjection();
    for (MeshComponent* component : builder.components) {
      ASSERT_EQ(renderer_->drawMesh(projection_, identity_, identity_, 0xFFFFFFFFu, 1, component), 0);
    }
    // The pixels are read back before endFrame, while the frame is still open.
    for (const Probe& probe : probes) {
      EXPECT_TRUE(near(pixel(probe.x, probe.y), probe.expected)) << "at " << probe.x << ", " << probe.y;
    }
    renderer_->endFrame();
  }
};

// A five-pointed star of circumradius 50 about (64, 64): the odd rule
// leaves its middle pentagon empty, non-zero fills it.
PathPointList star() {
  PathPointList points;
  for (int k = 0; k < 5; ++k) {
    // Each step turns 4/5 of pi, or 144 degrees, so the line skips every other tip. Five steps
    // make 720 degrees, two turns about the centre: an even count leaves it empty under the odd
    // rule, while non-zero fills it. The first tip is at (64, 114), so the probe at (64, 108) lies
    // in an arm.
    const double angle = 3.14159265358979 / 2 + k * 4 * 3.14159265358979 / 5;
    points.push_back({static_cast<float>(64 + 50 * std::cos(angle)), static_cast<float>(64 + 50 * std::sin(angle)), 1,
                      static_cast<uint8_t>(k == 0 ? 0 : 1)});
  }
  return points;
}

TEST_F(ShapesDrawn, FillRules) {
  const auto fill = [](uint8_t rule, const PathPointList& outline) {
    return [rule, outline](ModelBuilder& builder) {
      ASSERT_EQ(fillPolygon(builder, outline, rule, kFill, nullptr, 0, 0, 128, 128), 0);
    };
  };
  expectPixels("star, odd", fill(1, star()), {{64, 64, kClearRgb}, {64, 108, kFillRgb}, {5, 5, kClearRgb}});
  expectPixels("star, non-zero", fill(0, star()), {{64, 64, kFillRgb}, {64, 108, kFillRgb}, {5, 5, kClearRgb}});
  // Both squares run in the same direction, so the middle is wound twice: empty under the odd
  // rule, filled under non-zero. An inner square running the other way would be a hole under both.
  const PathPointList ring = joined(polyline({{14, 14}, {114, 14}, {114, 114}, {14, 114}}),
                                    polyline({{44, 44}, {84, 44}, {84, 84}, {44, 84}}));
  expectPixels("a square with a hole, odd", fill(1, ring),
               {{64, 64, kClearRgb}, {24, 64, kFillRgb}, {64, 104, kFillRgb}, {5, 64, kClearRgb}});
  expectPixels("the same, non-zero", fill(0, ring), {{64, 64, kFillRgb}, {24, 64, kFillRgb}});
}

TEST_F(ShapesDrawn, StrokesAndCaps) {
  // Width 8 from (24, 64) to (104, 64).
  const auto line = [](int32_t cap) {
    return [cap](ModelBuilder& builder) {
      // Half the width is 4, so the stroke covers y 60 to 68. Square caps reach x 20 and 108. With
      // round caps (21, 67) lies 3 across and 3 up from the end, about 4.2 away and so beyond the
      // radius of 4.
      ASSERT_EQ(strokePolyline(builder, polyline({{24, 64}, {104, 64}}), false, 80, 8, cap, kJoinBevel, 0, 10, kStroke,
                               nullptr),
                0);
    };
  };
  expectPixels("butt", line(kCapButt),
               {{64, 64, kStrokeRgb}, {64, 66, kStrokeRgb}, {64, 70, kClearRgb}, {21, 64, kClearRgb},
                {107, 64, kClearRgb}});
  expectPixels("square: 4 more at each end", line(kCapSquare),
               {{21, 64, kStrokeRgb}, {21, 67, kStrokeRgb}, {107, 64, kStrokeRgb}, {18, 64, kClearRgb}});
  // Round: the half circle ahead of the end, not its corners.
  expectPixels("round", line(kCapRound),
               {{21, 64, kStrokeRgb}, {107, 64, kStrokeRgb}, {21, 67, kClearRgb}, {107, 67, kClearRgb},
                {110, 64, kClearRgb}});
  // y = 30.5 is the centre of pixel row 30, so the line falls clearly on one row rather than on
  // the border between two.
  expectPixels("a hairline", [](ModelBuilder& builder) {
    ASSERT_EQ(strokePolyline(builder, polyline({{10, 30.5f}, {118, 30.5f}}), false, 108, 1, 0, 1, 0, 10, kStroke,
                             nullptr),
              0);
  }, {{64, 30, kStrokeRgb}, {64, 34, kClearRgb}});
}

TEST_F(ShapesDrawn, JoinsOnTheOuterSide) {
  // Width 10 right to (90, 30), then up: the outer corner (95, 25).
  const auto corner = [](int32_t join, float limit) {
    return [join, limit](ModelBuilder& builder) {
      // Half the width is 5, which puts the miter's tip at (95, 25). At a right angle the miter is
      // about 1.41 times the width, so a limit of 10 allows it and 1.2 does not. The bevel cuts
      // from (90, 25) to (95, 30), leaving (94, 26) outside and (92, 28) inside.
      ASSERT_EQ(strokePolyline(builder, polyline({{20, 30}, {90, 30}, {90, 110}}), false, 150, 10, kCapButt, join, 0,
                               limit, kStroke, nullptr),
                0);
    };
  };
  expectPixels("miter", corner(kJoinMiter, 10), {{94, 26, kStrokeRgb}, {85, 33, kStrokeRgb}, {97, 30, kClearRgb}});
  expectPixels("a miter past its limit is a bevel", corner(kJoinMiter, 1.2f),
               {{94, 26, kClearRgb}, {92, 28, kStrokeRgb}});
  // The arc has radius 5 about (90, 30): (94, 26) is about 5.7 away and stays clear, while (93,
  // 27) is about 4.2 away and is covered.
  expectPixels("round", corner(kJoinRound, 10), {{94, 26, kClearRgb}, {93, 27, kStrokeRgb}});
}

TEST_F(ShapesDrawn, Dashes) {
  // (10, 6) along y = 64 from x = 20, width 6: dashes over 20-30, 36-46,
  // 52-62, ...; with offset 4 the first dash is 20-26.
  const auto dashed = [](float offset) {
    return [offset](ModelBuilder& builder) {
      PathPointList points = polyline({{20, 64}, {110, 64}});
      // The dashes are cut into the points before stroking, so each becomes a line with its own
      // caps. Butt caps keep the gaps at 6; square ones would add 3 at both ends and close them.
      // With offset 4 the gap runs from 26 to 32 and the next dash from 32 to 42, hence the probes
      // at 29 and 37.
      applyDashes(points, false, offset, {10, 6});
      ASSERT_EQ(strokePolyline(builder, points, false, 90, 6, kCapButt, kJoinBevel, 0, 10, kStroke, nullptr), 0);
    };
  };
  expectPixels("from the start", dashed(0),
               {{25, 64, kStrokeRgb}, {33, 64, kClearRgb}, {41, 64, kStrokeRgb}, {49, 64, kClearRgb},
                {57, 64, kStrokeRgb}});
  expectPixels("offset 4", dashed(4), {{23, 64, kStrokeRgb}, {29, 64, kClearRgb}, {37, 64, kStrokeRgb}});
}

}  // namespace
}  // namespace quarix
