// The render walk's transform, tint, bounds and culling, and the 2-D hit
// rule, as tables without a display.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/values/matrix_ops.h"
#include "scene/scene_math.h"
#include "scene/visobj_natives.h"

namespace quarix {
namespace {

// These tests run the scene math on records filled in by hand and compare the results with worked
// values, or for the 2-D transform with a slower full product. A 2-D record goes through a fixed
// order: initVisobj2d sets the defaults, the placing members are assigned, localTransform2d gives
// the world matrix, and computeBounds2d then derives the bounds. Culling, hit tests and widening
// read those bounds, so a record that skips the last step still has the empty ones, which some
// cases use on purpose. The 3-D test needs its projection, view and world matrices set before it
// converts points.
Visobj2dRecord laidOut(float x, float y, float width, float height) {
  Visobj2dRecord object{};
  initVisobj2d(&object);
  object.position = {x, y};
  object.size = {width, height};
  object.base.worldMatrix = localTransform2d(object);
  computeBounds2d(object);
  return object;
}

TEST(SceneMath, LocalTransformMovesScalesAndTurns) {
  Visobj2dRecord object{};
  initVisobj2d(&object);
  object.position = {10, 20};
  object.scale = {2, 2};
  object.origin = {5, 5};
  // The origin is the local point that lands on the position. For (6, 5), taking off the origin
  // leaves (1, 0), the scale makes it (2, 0), and the position moves it to (12, 20).
  Mat4 local = localTransform2d(object);
  struct Case {
    Vec3 in, out;
  };
  const Case cases[] = {{{5, 5, 0}, {10, 20, 0}}, {{6, 5, 0}, {12, 20, 0}}, {{5, 6, 0}, {10, 22, 0}}};
  for (const Case& c : cases) {
    Vec3 point = c.in;
    mat4::transformPoint(local, point);
    EXPECT_NEAR(point.x, c.out.x, 1e-5f);
    EXPECT_NEAR(point.y, c.out.y, 1e-5f);
  }
  // Initialising again clears the position, scale and origin, so the quarter turn is tested alone.
  // The absolute values accept a turn in either direction.
  initVisobj2d(&object);
  object.angle = 90;
  local = localTransform2d(object);
  Vec3 point{1, 0, 0};
  mat4::transformPoint(local, point);
  EXPECT_NEAR(std::fabs(point.x), 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(point.y), 1.0f, 1e-5f);
}

// The transform as the four factors multiplied in full by mat4::product,
// which tests each operand against the identity within its tolerance.
Mat4 composedInFull(const Visobj2dRecord& object) {
  const auto translation = [](float x, float y) {
    Mat4 m{};
    mat4::setIdentity(m);
    m.m[12] = x;
    m.m[13] = y;
    // The flag is set by exact comparison, so a shift of 5e-7 leaves it false here, and
    // mat4::product has to decide about the tolerance itself.
    m.identity = x == 0.0f && y == 0.0f;
    return m;
  };
  Mat4 scaleSkew{};
  mat4::setIdentity(scaleSkew);
  scaleSkew.m[0] = object.scale.x;
  scaleSkew.m[1] = object.skew.y;
  scaleSkew.m[4] = object.skew.x;
  scaleSkew.m[5] = object.scale.y;
  scaleSkew.identity = object.scale.x == 1.0f && object.scale.y == 1.0f && object.skew.x == 0.0f &&
                       object.skew.y == 0.0f;
  Mat4 rotation{};
  mat4::setIdentity(rotation);
  // The angle is in degrees and setRotation takes radians, so 90 becomes about 1.5708. An angle of
  // exactly zero keeps the identity just set.
  if (object.angle != 0.0f) mat4::setRotation(rotation, 0.0f, 0.0f, object.angle * 3.14159265358979323846f / 180.0f);
  Mat4 toPosition = translation(object.position.x, object.position.y);
  Mat4 fromOrigin = translation(-object.origin.x, -object.origin.y);
  Mat4 rotated{}, scaled{}, local{};
  // The order matters: a point first loses the origin, then is scaled and skewed, then turned, and
  // is moved to the position last. Swapping factors would, for instance, scale the position as
  // well.
  mat4::product(toPosition, rotation, rotated);
  mat4::product(rotated, scaleSkew, scaled);
  mat4::product(scaled, fromOrigin, local);
  return local;
}

// Each factor at, just inside and just outside the identity tolerance, so
// that a shortcut taken where the full product would multiply (or the
// reverse) shows.
TEST(SceneMath, LocalTransformIsTheFullProductOfItsFactors) {
  // The first two values lie on either side of the identity tolerance. The NaN rows cover a value
  // for which every ordered comparison is false, so a shortcut that tests for a difference the
  // wrong way round would take it for the identity.
  const float inside = 5e-7f, outside = 2e-6f, nan = std::nanf("");
  struct Case {
    Vec2 position, scale, origin, skew;
    float angle;
  };
  const Case cases[] = {
      {{0, 0}, {1, 1}, {0, 0}, {0, 0}, 0},
      {{10, 20}, {1, 1}, {0, 0}, {0, 0}, 0},
      {{inside, 0}, {1, 1}, {0, 0}, {0, 0}, 0},
      {{outside, 0}, {1, 1}, {0, 0}, {0, 0}, 0},
      {{10, 20}, {1 + inside, 1}, {0, 0}, {0, 0}, 0},
      {{10, 20}, {1 + outside, 1}, {0, 0}, {0, 0}, 0},
      {{10, 20}, {1, 1}, {0, 0}, {inside, 0}, 0},
      {{10, 20}, {2, 3}, {4, 5}, {0.5f, 0.25f}, 30},
      {{0, 0}, {2, 2}, {0, 0}, {0, 0}, 0},
      {{0, 0}, {1, 1}, {0, inside}, {0, 0}, 0},
      {{0, 0}, {1, 1}, {7, 7}, {0, 0}, 0},
      {{7, 7}, {1, 1}, {7, 7}, {0, 0}, 0},
      {{0, 0}, {1, 1}, {0, 0}, {0, 0}, 1e-5f},
      {{3, 4}, {1, 1}, {0, 0}, {0, 0}, 90},
      {{nan, 0}, {1, 1}, {0, 0}, {0, 0}, 0},
      {{10, 20}, {nan, 1}, {1, 1}, {0, 0}, 45},
      // Only moved, the others at and about the tolerance.
      {{10, 20}, {1, 1}, {inside, 0}, {0, 0}, 0},
      {{10, 20}, {1, 1}, {outside, 0}, {0, 0}, 0},
      {{outside, 0}, {1 - inside, 1}, {0, -inside}, {0, inside}, 0},
      {{inside, inside}, {1, 1}, {inside, 0}, {0, 0}, 0},
      {{10, 20}, {1, 1}, {0, 0}, {0, 0}, 1e-9f},
      {{10, 20}, {1, 1}, {nan, 0}, {0, 0}, 0},
  };
  int row = 0;
  for (const Case& c : cases) {
    Visobj2dRecord object{};
    initVisobj2d(&object);
    object.position = c.position;
    object.scale = c.scale;
    object.origin = c.origin;
    object.skew = c.skew;
    object.angle = c.angle;
    const Mat4 expected = composedInFull(object);
    const Mat4 local = localTransform2d(object);
    for (int i = 0; i < 16; ++i) {
      // Elements must be equal exactly, not nearly, because a shortcut has to give the very result
      // of the full product. NaN never equals itself, so two NaNs are counted as a match
      // separately.
      const bool same = expected.m[i] == local.m[i] || (std::isnan(expected.m[i]) && std::isnan(local.m[i]));
      EXPECT_TRUE(same) << "case " << row << " element " << i << ": " << local.m[i] << " not " << expected.m[i];
    }
    // The flag is compared too, since equal elements alone would not show that the two ways
    // disagree about whether the result is the identity.
    EXPECT_EQ(local.identity, expected.identity) << "case " << row;
    ++row;
  }
}

TEST(SceneMath, TintChannelsMultiplyAndTruncate) {
  struct Case {
    uint32_t ancestor, own, expected;
  };
  const Case cases[] = {
      {0x80808080u, 0x80808080u, 0x40404040u},  // 128 * 128 / 255 = 64.25
      {0x00FF00FFu, 0xFFFFFFFFu, 0x00FF00FFu},
      {0x00FF00FFu, 0x00000000u, 0x00000000u},
      {0xFFFFFFFFu, 0x12345678u, 0x12345678u},
  };
  // Each byte is multiplied on its own, without carrying into its neighbour, so 0x00FF00FF under
  // full white keeps its zero bytes. A factor of 0xFF leaves a byte as it was: 0x78 * 255 / 255 is
  // 0x78.
  for (const Case& c : cases) EXPECT_EQ(multiplyTint(c.ancestor, c.own), c.expected) << std::hex << c.ancestor;
}

TEST(SceneMath, CullingAgainstTheViewport) {
  const PixelRect viewport{0, 0, 800, 600};
  struct Case {
    float x, y, width, height, scale;
    bool culled;
  };
  // The object's units are multiplied by the scale before they meet the viewport's pixels: at
  // scale 2, x = 500 starts at pixel 1000, past 800. Touching an edge counts as visible, as with
  // -50 + 50 = 0. The 1e30 rows do not fit a 32-bit integer and must still end up on the proper
  // side.
  const Case cases[] = {
      {10, 10, 50, 50, 1, false},     // inside
      {900, 10, 50, 50, 1, true},     // right of it
      {-60, 10, 50, 50, 1, true},     // left of it
      {-50, 10, 50, 50, 1, false},    // touching the left edge
      {800, 10, 50, 50, 1, false},    // touching the right edge
      {500, 10, 50, 50, 2, true},     // in logical units, past it in pixels
      {-50.5f, 10, 50, 50, 1, false}, // ends half a unit left: whole units touch
      {-51.5f, 10, 50, 50, 1, true},  // ends one and a half units left
      {800.75f, 10, 50, 50, 1, false},// starts within the last whole unit
      {300.5f, 10, 50, 50, 2.5f, false},
      {1e30f, 10, 50, 50, 1, true},   // far past the right
      {-1e30f, 10, 50, 50, 1, true},  // far past the left
      {5000, 5000, 0, 0, 1, false},   // no size: never culled
  };
  for (const Case& c : cases) {
    const Visobj2dRecord object = laidOut(c.x, c.y, c.width, c.height);
    EXPECT_EQ(culledByViewport(object, c.scale, c.scale, viewport), c.culled) << c.x << "," << c.y;
  }
  // This object has a size but never went through computeBounds2d, so it has no finite bounds to
  // judge by and must not be culled.
  Visobj2dRecord never{};
  initVisobj2d(&never);
  never.size = {10, 10};
  EXPECT_FALSE(boundsFinite(never)) << "bounds start empty";
  EXPECT_FALSE(culledByViewport(never, 1, 1, viewport));
}

TEST(SceneMath, HitRulesOfOneObject) {
  struct Case {
    int32_t mode;
    float angle, x, y;
    bool hit;
  };
  // A 100 by 20 bar at (100, 100), turned about its top-left corner.
  const Case cases[] = {
      {2, 0, 100, 100, true},    // on the bounds edge
      {2, 0, 200, 120, true},    // the far corner
      {2, 0, 201, 110, false},
      {0, 0, 150, 110, false},   // never hit
      {1, 45, 110, 150, true},   // inside the box around the turned bar
      {2, 45, 110, 150, false},  // but outside the bar itself
      {3, 45, 110, 150, false},  // no callback: as 2
      {2, 45, 130, 140, true},
  };
  // At 45 degrees the bar's bounds run from about (85.9, 100) to (170.7, 184.9), so (110, 150) is
  // inside them. Turned back about the corner, that point is about (42.4, 28.3) in the bar's own
  // units, below its height of 20, hence a miss in mode 2. The point (130, 140) turns back to
  // about (49.5, 7.1), a hit.
  for (const Case& c : cases) {
    Visobj2dRecord object{};
    initVisobj2d(&object);
    object.position = {100, 100};
    object.size = {100, 20};
    object.angle = c.angle;
    object.base.hitDetectionMode = c.mode;
    // The matrix has to be ready before the bounds, which must enclose the turned bar and not the
    // upright one.
    object.base.worldMatrix = localTransform2d(object);
    computeBounds2d(object);
    EXPECT_EQ(hitsObject2d(object, c.x, c.y), c.hit) << c.mode << " " << c.angle << " " << c.x << "," << c.y;
  }
  Visobj2dRecord point = laidOut(40, 40, 0, 0);
  EXPECT_TRUE(hitsObject2d(point, 40, 40)) << "no size: the bounds alone";
  Visobj2dRecord never{};
  initVisobj2d(&never);
  EXPECT_FALSE(hitsObject2d(never, 0, 0)) << "never laid out";
}

TEST(SceneMath, CallbackDecidesInModeThree) {
  Visobj2dRecord object = laidOut(0, 0, 10, 10);
  object.base.hitDetectionMode = 3;
  // The point (7, 2) is inside the 10 by 10 bounds, so it is the callback's answer that makes it a
  // miss.
  object.base.hitCallback = [](VisobjRecord*, const Vec2* point) { return point->x < 5; };
  EXPECT_TRUE(hitsObject2d(object, 2, 2));
  EXPECT_FALSE(hitsObject2d(object, 7, 2));
  EXPECT_FALSE(hitsObject2d(object, 20, 2)) << "outside the bounds the callback is not asked";
}

TEST(SceneMath, ParentBoundsWidenToChildren) {
  Visobj2dRecord parent = laidOut(0, 0, 10, 10);
  const Visobj2dRecord child = laidOut(50, -5, 10, 10);
  // The child covers x 50 to 60 and y -5 to 5. The union takes its right and top edges from the
  // child and keeps the parent's left and bottom ones.
  widenBounds(parent, child);
  EXPECT_EQ(parent.minX, 0);
  EXPECT_EQ(parent.maxX, 60);
  EXPECT_EQ(parent.minY, -5);
  EXPECT_EQ(parent.maxY, 10);
}

TEST(SceneMath, InverseOfSingularAndIdentityMatrices) {
  Mat4 out{};
  // A marker value, to show that a failed inversion writes nothing to the output. The all-zero
  // matrix has no inverse.
  out.m[0] = 7;
  Mat4 singular{};
  EXPECT_FALSE(invertMatrix(singular, out));
  EXPECT_EQ(out.m[0], 7) << "left untouched";
  Mat4 identity{};
  mat4::setIdentity(identity);
  EXPECT_TRUE(invertMatrix(identity, out));
  EXPECT_TRUE(out.identity);
}

TEST(SceneMath, ThreeDPointsGoToTheWindowAndBack) {
  Visobj3dRecord object{};
  initVisobj3d(&object);
  // The near plane is 0.2 by 0.15, the same 4 to 3 shape as the 800 by 600 viewport.
  mat4::setFrustum(object.base.projectionMatrix, -0.1f, 0.1f, -0.075f, 0.075f, 0.1f, 1000.0f);
  const Vec3 eye{0, 0, 20}, target{0, 0, 0}, up{0, 1, 0};
  mat4::setLookAt(object.base.viewMatrix, eye, target, up);
  mat4::setRotation(object.base.worldMatrix, 0.3f, 0.2f, 0.1f);
  object.base.worldMatrix.m[12] = 2;
  const PixelRect viewport{0, 0, 800, 600};
  const Vec3 starts[] = {{0, 0, 0}, {1, -2, 3}, {-4, 0.5f, -1}};
  for (float scale : {1.0f, 2.0f}) {
    for (const Vec3& start : starts) {
      // Both conversions work in place: the window position and depth left by the first are the
      // input of the second. The depth must be kept, as without it a window position is a whole
      // line of points.
      Vec3 point = start;
      ASSERT_TRUE(localToWindow3d(object, viewport, scale, scale, point));
      EXPECT_GE(point.z, 0.0f);
      EXPECT_LE(point.z, 1.0f);
      ASSERT_TRUE(windowToLocal3d(object, viewport, scale, scale, point));
      // The tolerance is wide because depth is very uneven with planes at 0.1 and 1000: a point 20
      // units away already has a depth near 0.995, so a small rounding there is a visible distance
      // in space.
      EXPECT_NEAR(point.x, start.x, 1e-2f);
      EXPECT_NEAR(point.y, start.y, 1e-2f);
      EXPECT_NEAR(point.z, start.z, 1e-2f);
    }
  }
  // The origin looked at from straight ahead lands in the viewport's centre.
  mat4::setIdentity(object.base.worldMatrix);
  // The world matrix was just reset because its shift of 2 along x would take the origin off the
  // view axis. Half of 800 by 600 is (400, 300).
  Vec3 centre{0, 0, 0};
  ASSERT_TRUE(localToWindow3d(object, viewport, 1, 1, centre));
  EXPECT_NEAR(centre.x, 400, 1e-3f);
  EXPECT_NEAR(centre.y, 300, 1e-3f);
}

}  // namespace
}  // namespace quarix
