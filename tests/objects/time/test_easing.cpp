// The easing curves, against the classic time-based formulation of the
// same equations (values computed independently, duration 1000 ms).
#include <gtest/gtest.h>

#include <cmath>

#include "objects/time/easing.h"

namespace quarix {
namespace {

// One curve sampled at five progress values. The expected numbers can be checked by hand: kind 2
// from 10 to -30 at t = 0.3 is 10 + (-40) * 0.09 = 6.4.
struct CurveCase {
  int32_t kind;
  double from, to;
  double at[5];  // t = 0.1, 0.3, 0.5, 0.7, 0.9
};

// Kinds 1 to 16 appear twice, rising from 0 to 100 and falling from 10 to -30, so a curve that
// mishandles a non-zero start or a negative change is caught. The second row is the first one
// rescaled, 10 - 0.4 * value: kind 9 gives 125 at t = 0.1, hence -40. A new kind needs both rows.
const CurveCase kCurves[] = {
      {1, 0, 100, {10, 30, 50, 70, 90}},
      {1, 10, -30, {6, -2, -10, -18, -26}},
      {2, 0, 100, {1, 9, 25, 49, 81}},
      {2, 10, -30, {9.6, 6.4, 0, -9.6, -22.4}},
      {3, 0, 100, {19, 51, 75, 91, 99}},
      {3, 10, -30, {2.4, -10.4, -20, -26.4, -29.6}},
      {4, 0, 100, {2, 18, 50, 82, 98}},
      {4, 10, -30, {9.2, 2.8, -10, -22.8, -29.2}},
      {5, 0, 100, {0.01, 0.81, 6.25, 24.01, 65.61}},
      {5, 10, -30, {9.996, 9.676, 7.5, 0.396, -16.244}},
      {6, 0, 100, {34.39, 75.99, 93.75, 99.19, 99.99}},
      {6, 10, -30, {-3.756, -20.396, -27.5, -29.676, -29.996}},
      {7, 0, 100, {0.08, 6.48, 50, 93.52, 99.92}},
      {7, 10, -30, {9.968, 7.408, -10, -27.408, -29.968}},
      {8, 0, 100, {0.1953125, -0.390625, -1.5625, 12.5, -25}},
      {8, 10, -30, {9.921875, 10.15625, 10.625, 5, 20}},
      {9, 0, 100, {125, 87.5, 101.5625, 100.390625, 99.8046875}},
      {9, 10, -30, {-40, -25, -30.625, -30.15625, -29.921875}},
      {10, 0, 100, {0.0339156597006, 2.39388888475, 50, 97.6061111153, 99.9660843403}},
      {10, 10, -30, {9.98643373612, 9.0424444461, -10, -29.0424444461, -29.9864337361}},
      {11, 0, 100, {-1.431422, -8.019954, -8.76975, 9.286774, 59.117202}},
      {11, 10, -30, {10.5725688, 13.2079816, 13.5079, 6.2852904, -13.6468808}},
      {12, 0, 100, {40.882798, 90.713226, 108.76975, 108.019954, 101.431422}},
      {12, 10, -30, {-6.3531192, -26.2852904, -33.5079, -33.2079816, -30.5725688}},
      {13, 0, 100, {-3.7518552, -7.8833484, 50, 107.8833484, 103.7518552}},
      {13, 10, -30, {11.50074208, 13.15333936, -10, -33.15333936, -31.50074208}},
      {14, 0, 100, {1.1875, 6.9375, 23.4375, 31.9375, 92.4375}},
      {14, 10, -30, {9.525, 7.225, 0.625, -2.775, -26.975}},
      {15, 0, 100, {7.5625, 68.0625, 76.5625, 93.0625, 98.8125}},
      {15, 10, -30, {6.975, -17.225, -20.625, -27.225, -29.525}},
      {16, 0, 100, {3, 4.5, 50, 95.5, 97}},
      {16, 10, -30, {8.8, 8.2, -10, -28.2, -28.8}},
};

TEST(Easing, EveryKindAtSeveralProgressValues) {
  const double progress[5] = {0.1, 0.3, 0.5, 0.7, 0.9};
  for (const CurveCase& c : kCurves) {
    for (int i = 0; i < 5; ++i) {
      const std::optional<double> e = easedValue(c.kind, c.from, c.to, progress[i], 1000);
      // Stops here on an empty result, because the next line dereferences the optional.
      ASSERT_TRUE(e.has_value()) << kEasingKeywords[c.kind];
      // The longest expected values are rounded at the tenth decimal or later, an error well below
      // the 1e-9 allowed.
      EXPECT_NEAR(*e, c.at[i], 1e-9) << kEasingKeywords[c.kind] << " at t=" << progress[i];
    }
  }
}

TEST(Easing, EndsGiveFromAndTo) {
  // Starts at kind 0, which the curve table leaves out: a kind must give both ends even if it has
  // no curve. value() throws on an empty optional, so a missing end fails the test.
  for (int32_t kind = 0; kind < kEasingKindCount; ++kind) {
    EXPECT_NEAR(easedValue(kind, 3, 42, 0.0, 1000).value(), 3, 1e-9) << kEasingKeywords[kind];
    EXPECT_NEAR(easedValue(kind, 3, 42, 1.0, 1000).value(), 42, 1e-9) << kEasingKeywords[kind];
  }
  // Compared without tolerance because the elastic formula itself misses the end. At t = 1 its
  // decaying sine still leaves 2^-10 * 0.5 of the change, which for 3 to 42 would give about
  // 42.019. The end therefore has to return to itself.
  EXPECT_EQ(easedValue(kElasticOut, 3, 42, 1.0, 1000).value(), 42.0) << "exactly to";
  EXPECT_EQ(easedValue(kElasticOut, 3, 42, 0.0, 1000).value(), 3.0) << "exactly from";
}

TEST(Easing, NoneComputesNothingBetweenItsEnds) {
  EXPECT_FALSE(easedValue(kEaseNone, 0, 10, 0.5, 1000).has_value());
  // 17 is one past the last kind in the curve table.
  EXPECT_FALSE(easedValue(17, 0, 10, 0.5, 1000).has_value()) << "unknown kind";
  // Progress 0 would give from for a known kind, so the range of kind has to be checked before the
  // ends are.
  EXPECT_FALSE(easedValue(-1, 0, 10, 0.0, 1000).has_value());
}

}  // namespace
}  // namespace quarix
