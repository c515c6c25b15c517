// Cutting outlines into dashes: where each dash starts and ends, the phase
// an offset gives (found in bounded time however large), the phase carried
// over corners and contours, and patterns that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "objects/test_log_capture.h"
#include "shapes/path_dashes.h"

namespace quarix {
namespace {

using Dash = std::pair<float, float>;  // along x: from, to

PathPointList horizontalLine(float from, float to) { return {{from, 0, 1, 0}, {to, 0, 1, 1}}; }

// The dashes of a straight horizontal outline as (from, to) in x; every
// dash is a move followed by connected points.
std::vector<Dash> dashesAlongX(const PathPointList& points) {
  std::vector<Dash> dashes;
  for (const PathPoint& point : points) {
    EXPECT_FLOAT_EQ(point.w, 1.0f);
    if (point.connected == 0) {
      dashes.push_back({point.x, point.x});
    } else {
      EXPECT_FALSE(dashes.empty()) << "a dash must begin with a move";
      if (!dashes.empty()) dashes.back().second = point.x;
    }
  }
  return dashes;
}

void expectDashes(const std::vector<Dash>& actual, const std::vector<Dash>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].first, expected[i].first, 1e-4) << "dash " << i;
    EXPECT_NEAR(actual[i].second, expected[i].second, 1e-4) << "dash " << i;
  }
}

TEST(ApplyDashes, DashLengthsAlongALine) {
  struct Case {
    const char* why;
    DashList pattern;
    float offset;
    std::vector<Dash> dashes;
  };
  const Case cases[] = {
      {"(10, 5) from 0: the first dash begins with a move at 0", {10, 5}, 0,
       {{0, 10}, {15, 25}, {30, 40}, {45, 55}, {60, 70}, {75, 85}, {90, 100}}},
      {"offset 12 starts in the gap with 3 units left", {10, 5}, 12,
       {{3, 13}, {18, 28}, {33, 43}, {48, 58}, {63, 73}, {78, 88}, {93, 100}}},
      {"an offset of many whole patterns is the same phase", {10, 5}, 15 * 1000 + 12,
       {{3, 13}, {18, 28}, {33, 43}, {48, 58}, {63, 73}, {78, 88}, {93, 100}}},
      // 3e9 lies where a float's spacing is 256: subtracting one length at a
      // time never changed it, and the phase search never ended.
      {"an offset far past the pattern's sum: 3e9 is 0 modulo 15", {10, 5}, 3e9f,
       {{0, 10}, {15, 25}, {30, 40}, {45, 55}, {60, 70}, {75, 85}, {90, 100}}},
      {"an odd pattern repeats with the pen flipped: 35 units into (10) is 5 into a gap", {10}, 35,
       {{5, 15}, {25, 35}, {45, 55}, {65, 75}, {85, 95}}},
      {"a negative offset lengthens the first dash", {10, 5}, -5, {{0, 15}, {20, 30}, {35, 45}, {50, 60}, {65, 75},
                                                                   {80, 90}, {95, 100}}},
      {"one long dash draws the line whole", {1000, 10}, 0, {{0, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PathPointList points = horizontalLine(0, 100);
    applyDashes(points, false, c.offset, c.pattern);
    expectDashes(dashesAlongX(points), c.dashes);
  }
}

TEST(ApplyDashes, ADashOverACornerContinuesUnbroken) {
  // Right along x for 8 units, then up: the first dash (10) turns the
  // corner: one move, the corner, 2 units up.
  PathPointList points{{0, 0, 1, 0}, {8, 0, 1, 1}, {8, 20, 1, 1}};
  applyDashes(points, false, 0, {10, 5});
  ASSERT_GE(points.size(), 3u);
  EXPECT_EQ(points[0].connected, 0);
  EXPECT_FLOAT_EQ(points[1].x, 8);
  EXPECT_FLOAT_EQ(points[1].y, 0);
  EXPECT_EQ(points[1].connected, 1);
  EXPECT_FLOAT_EQ(points[2].x, 8);
  EXPECT_FLOAT_EQ(points[2].y, 2);
  EXPECT_EQ(points[2].connected, 1);
  // Then the gap to 7 and the next dash from 7 to 17 up the side.
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[3].connected, 0);
  EXPECT_FLOAT_EQ(points[3].y, 7);
  EXPECT_FLOAT_EQ(points[4].y, 17);
}

TEST(ApplyDashes, ThePhaseCarriesAcrossContoursAndIntoTheClosingSegment) {
  // Two 6-unit contours under (10, 5): the first dash takes all of the
  // first contour and 4 of the second; closing the last contour (a
  // segment back to its start) is dashed too.
  PathPointList points{{0, 0, 1, 0}, {6, 0, 1, 1}, {0, 10, 1, 0}, {6, 10, 1, 1}, {6, 16, 1, 1}};
  applyDashes(points, true, 0, {10, 5});
  std::vector<std::pair<float, float>> moves;
  for (const PathPoint& point : points) {
    if (point.connected == 0) moves.push_back({point.x, point.y});
  }
  // Dashes: 0..6 on the first contour; from (0, 10) for 4 units; the gap
  // takes the last 2 of that side and 3 up the next, so the next dash runs
  // from (6, 13) to (6, 16) and 7 units on along the closing segment.
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_FLOAT_EQ(moves[0].first, 0);
  EXPECT_FLOAT_EQ(moves[1].first, 0);
  EXPECT_FLOAT_EQ(moves[1].second, 10);
  EXPECT_FLOAT_EQ(moves[2].first, 6);
  EXPECT_FLOAT_EQ(moves[2].second, 13);
  const PathPoint& last = points.back();
  const float along = std::sqrt(36.0f + 36.0f);  // the closing segment from (6, 16) to (0, 10)
  EXPECT_NEAR(last.x, 6 - 6 * 7 / along, 1e-4);
  EXPECT_NEAR(last.y, 16 - 6 * 7 / along, 1e-4);
}

TEST(ApplyDashes, PatternsThatAreRefusedLeaveTheOutline) {
  struct Case {
    const char* why;
    DashList pattern;
    float offset;
    const char* message;  // null: silently unchanged
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"no pattern", {}, 0, nullptr},
      // A length of 0 never moved the walk on: it looped for ever.
      {"a zero length", {10, 0}, 0, "applyDashes: a dash length of 0 is not a positive number; the outline is not dashed"},
      {"a negative length", {-3}, 0, "applyDashes: a dash length of -3 is not a positive number"},
      {"a NaN length", {nan, 5}, 0, "is not a positive number"},
      {"a NaN offset", {10, 5}, nan, "applyDashes: the dash offset is not a finite number; the outline is not dashed"},
      {"dashes so fine they would make millions of points", {0.00001f}, 0,
       "applyDashes: dashes of 1e-05 on an outline of 100 make more than 262144 points; it is not dashed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::LogCapture log;
    PathPointList points = horizontalLine(0, 100);
    applyDashes(points, false, c.offset, c.pattern);
    expectDashes(dashesAlongX(points), {{0, 100}});
    if (c.message == nullptr) {
      EXPECT_EQ(log.text(), "");
    } else {
      EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text();
    }
  }
}

}  // namespace
}  // namespace quarix
