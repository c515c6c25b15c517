// Flattening drawing commands into points: copies of moves and lines,
// cubics split at their middle until flat within the tolerance (and no
// deeper than the depth limit), leading moves, the closed mark and the
// bounds; the length of a point list and moving a command list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "objects/test_log_capture.h"
#include "shapes/path_flatten.h"

namespace quarix {
namespace {

// Checks flattening mainly by whole point lists: the makers below build commands with the end
// point first and the controls after it, one helper flattens them into a fresh list and box, and
// another compares position and connected value point by point. Curves are held against the closed
// form of one arch whose number of pieces is known for each tolerance. The last tests take the
// distance, the halving, the length and the shift on their own. flattenPath hands back points and
// bounds through its arguments, and it widens the bounds it is given.
PathCommand move(float x, float y, float w = 1.0f) { return {kPathMoveTo, {x, y, w}, {}, {}}; }
PathCommand line(float x, float y, float w = 1.0f) { return {kPathLineTo, {x, y, w}, {}, {}}; }
PathCommand cubic(float x, float y, float c1x, float c1y, float c2x, float c2y) {
  return {kPathCubicTo, {x, y, 1.0f}, {c1x, c1y, 1.0f}, {c2x, c2y, 1.0f}};
}

PathPointList flattened(const PathCommandList& commands, float tolerance, bool closed = false) {
  PathPointList points;
  PathBounds bounds;
  flattenPath(commands, tolerance, points, closed, bounds);
  return points;
}

struct Expected {
  float x, y;
  int connected;
};

void expectPoints(const PathPointList& points, const std::vector<Expected>& expected) {
  // A wrong count ends this helper before the loop could read past the shorter list; the calling
  // test goes on.
  ASSERT_EQ(points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_FLOAT_EQ(points[i].x, expected[i].x) << "point " << i;
    EXPECT_FLOAT_EQ(points[i].y, expected[i].y) << "point " << i;
    EXPECT_EQ(points[i].connected, expected[i].connected) << "point " << i;
  }
}

TEST(FlattenPath, CommandsToPoints) {
  struct Case {
    const char* why;
    PathCommandList commands;
    bool closed;
    std::vector<Expected> points;
  };
  // The curves here are straight, so at a tolerance of 0.4 one piece is enough and gives two
  // points, its start and its end. After a move the start is therefore there twice. Closing adds
  // no point: it sets the first point's connected value to 1.
  const Case cases[] = {
      {"moves and lines are copied", {move(1, 2), line(3, 4), move(5, 6), line(7, 8)}, false,
       {{1, 2, 0}, {3, 4, 1}, {5, 6, 0}, {7, 8, 1}}},
      {"three moves before a line keep only the last", {move(1, 1), move(2, 2), move(3, 3), line(4, 4)}, false,
       {{3, 3, 0}, {4, 4, 1}}},
      {"a closed square of four commands: four points, the first connected",
       {move(0, 0), line(1, 0), line(1, 1), line(0, 1)}, true, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
      {"a straight cubic after a move: its start twice, then its end", {move(0, 0), cubic(30, 0, 10, 0, 20, 0)},
       false, {{0, 0, 0}, {0, 0, 1}, {30, 0, 1}}},
      {"a cubic as the first command starts at the origin, (0, 0, 0)",
       {{kPathCubicTo, {30, 0, 0}, {10, 0, 0}, {20, 0, 0}}}, false, {{0, 0, 1}, {30, 0, 1}}},
      {"a close command and unknown kinds are skipped, the current point kept",
       {move(5, 5), {kPathClose, {0, 0, 1}, {}, {}}, {9, {7, 7, 1}, {}, {}}, cubic(35, 5, 15, 5, 25, 5)}, false,
       {{5, 5, 0}, {5, 5, 1}, {35, 5, 1}}},
      {"a lone move stays", {move(4, 4)}, true, {{4, 4, 1}}},
      {"nothing gives nothing", {}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    expectPoints(flattened(c.commands, 0.4f, c.closed), c.points);
  }
}

// An arch from (0, 0) to (40, 0) with controls (0, 40) and (40, 40): each
// half is as far from flat as the other at every depth, so a tolerance
// between two depths' distances splits it into 2^depth equal pieces. The
// farthest control of a piece at depth 0..5 lies 40, 11.09, 2.68, 0.649,
// 0.159 and 0.039 from its chord; the test is strict, so a tolerance of
// exactly 40 still splits.
Vec3 arch(double t) {
  // The cubic's Bernstein sum written out for these ends and controls; at t = 0.25 it gives (6.25,
  // 22.5).
  const double x = 40.0 * (3 * t * t - 2 * t * t * t);
  const double y = 120.0 * t * (1 - t);
  return {static_cast<float>(x), static_cast<float>(y), 1.0f};
}

TEST(FlattenPath, CurvePiecesFollowTheSubdivisionRule) {
  struct Case {
    float tolerance;
    size_t pieces;
  };
  // A tolerance of 1 lies below the 2.68 of depth 2 and above the 0.649 of depth 3, so the arch is
  // cut down to depth 3: 8 pieces, 10 points.
  const Case cases[] = {{50, 1}, {40, 2}, {20, 2}, {5, 4}, {1, 8}, {0.4f, 16}, {0.1f, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE("tolerance " + std::to_string(c.tolerance));
    const PathPointList points = flattened({move(0, 0), cubic(40, 0, 0, 40, 40, 40)}, c.tolerance);
    // The move, each piece's start, the end.
    ASSERT_EQ(points.size(), c.pieces + 2);
    // Halving divides the parameter evenly, so piece k begins at t = k / pieces. Point 0 is the
    // move and point 1 repeats it as the start of piece 0, hence k + 1.
    for (size_t k = 0; k < c.pieces; ++k) {
      const Vec3 expected = arch(static_cast<double>(k) / static_cast<double>(c.pieces));
      EXPECT_NEAR(points[k + 1].x, expected.x, 1e-4) << "piece " << k;
      EXPECT_NEAR(points[k + 1].y, expected.y, 1e-4) << "piece " << k;
      EXPECT_EQ(points[k + 1].connected, 1);
    }
    EXPECT_FLOAT_EQ(points.back().x, 40.0f);
    EXPECT_FLOAT_EQ(points.back().y, 0.0f);
  }
}

TEST(FlattenPath, TheDepthLimitEndsCurvesThatAreNeverFlat) {
  // A tolerance of 0 (or a NaN) is never met: the pieces stop at the depth
  // limit, 2^16 of them. Without the limit the recursion never ended.
  const size_t limit = size_t{1} << kMaxCurveDepth;
  for (float tolerance : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const PathPointList points = flattened({move(0, 0), cubic(40, 0, 0, 40, 40, 40)}, tolerance);
    EXPECT_EQ(points.size(), limit + 2) << "tolerance " << tolerance;
  }
  // Coordinates near the largest float: the midpoints stay finite.
  const float big = std::numeric_limits<float>::max();
  // The sum of two such values is past the largest float, so adding before halving would give
  // infinity.
  const PathPointList points = flattened({move(-big, 0), cubic(big, 0, -big, big, big, big)}, 0.4f);
  ASSERT_EQ(points.size(), limit + 2);
  for (const PathPoint& point : points) ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
}

TEST(FlattenPath, CommandsThatAreNotFiniteAreLeftOut) {
  test::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  PathBounds bounds;
  PathPointList points;
  // One bad number drops its whole command: a NaN end, an infinite control although the end (5, 5)
  // is finite, and a NaN third value. The last line then joins straight on to (0, 0).
  flattenPath({move(0, 0), line(nan, 1), cubic(5, 5, 1, inf, 2, 2), line(10, 0, nan), line(10, 10)}, 0.4f, points,
              false, bounds);
  expectPoints(points, {{0, 0, 0}, {10, 10, 1}});
  EXPECT_FLOAT_EQ(bounds.maxX, 10.0f);
  EXPECT_NE(log.text().find("flattenPath: 3 command(s) with a coordinate that is not a finite number left out"),
            std::string::npos)
      << log.text();
}

TEST(FlattenPath, AnOutlineOfTooManyPointsIsRefused) {
  test::LogCapture log;
  // Five curves at the depth limit: more than kMaxPathPoints.
  PathCommandList commands{move(0, 0)};
  // Each curve gives 65537 points, 65536 piece starts and an end, so five of them and the move
  // would make 327686.
  for (int i = 0; i < 5; ++i) commands.push_back(cubic(40, 0, 0, 40, 40, 40));
  PathBounds bounds;
  PathPointList points;
  flattenPath(commands, 0.0f, points, false, bounds);
  // The refusal is whole: nothing of the outline is left in the points or in the bounds.
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(bounds.empty());
  EXPECT_NE(log.text().find("flattenPath: the outline flattens to more than 262144 points; it is not drawn"),
            std::string::npos)
      << log.text();
}

TEST(FlattenPath, BoundsWidenByEveryPointAndTheThirdValue) {
  PathBounds bounds;
  // Widened beforehand to show that flattenPath adds to the box it is given: -50 survives as the
  // left edge, and the third value 0 as minZ, although the outline's own smallest is 2.
  bounds.widen({-50, 0, 0, 0});
  PathPointList points;
  flattenPath({move(0, 10, 2), line(20, -5, 7), line(5, 30, 3)}, 0.4f, points, false, bounds);
  EXPECT_FLOAT_EQ(bounds.minX, -50.0f);
  EXPECT_FLOAT_EQ(bounds.maxX, 20.0f);
  EXPECT_FLOAT_EQ(bounds.minY, -5.0f);
  EXPECT_FLOAT_EQ(bounds.maxY, 30.0f);
  EXPECT_FLOAT_EQ(bounds.minZ, 0.0f);
  EXPECT_FLOAT_EQ(bounds.maxZ, 7.0f);
}

TEST(DistanceSquaredToSegment, ClampsToTheEnds) {
  struct Case {
    const char* why;
    Vec3 start, point, end;
    float expected;
  };
  // Without clamping, (-3, 4) would be 4 from the endless line and give 16; measured from the
  // segment's start it gives 9 + 16 = 25. Where the ends coincide there is no direction to project
  // on, and the distance to that one point counts.
  const Case cases[] = {
      {"beside the middle", {0, 0, 0}, {5, 3, 0}, {10, 0, 0}, 9},
      {"before the start", {0, 0, 0}, {-3, 4, 0}, {10, 0, 0}, 25},
      {"past the end", {0, 0, 0}, {13, 4, 0}, {10, 0, 0}, 25},
      {"a segment of no length", {1, 1, 1}, {1, 1, 4}, {1, 1, 1}, 9},
      {"in three dimensions", {0, 0, 0}, {5, 0, 2}, {10, 0, 0}, 4},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(distanceSquaredToSegment(c.start, c.point, c.end), c.expected) << c.why;
}

TEST(SplitCubicAtHalf, DeCasteljauInThreeDimensions) {
  CubicPoints first{}, second{};
  // In x the values 0, 0, 8, 8 average to 0, 4, 8, then to 2, 6, then to 4. The first value of
  // each row makes the first half and the last of each row the second; both share the middle (4,
  // 6, 6), so the halves meet without a gap.
  splitCubicAtHalf({Vec3{0, 0, 0}, Vec3{0, 8, 4}, Vec3{8, 8, 8}, Vec3{8, 0, 12}}, first, second);
  const CubicPoints expectedFirst{Vec3{0, 0, 0}, Vec3{0, 4, 2}, Vec3{2, 6, 4}, Vec3{4, 6, 6}};
  const CubicPoints expectedSecond{Vec3{4, 6, 6}, Vec3{6, 6, 8}, Vec3{8, 4, 10}, Vec3{8, 0, 12}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(first[i].x, expectedFirst[i].x);
    EXPECT_FLOAT_EQ(first[i].y, expectedFirst[i].y);
    EXPECT_FLOAT_EQ(first[i].z, expectedFirst[i].z);
    EXPECT_FLOAT_EQ(second[i].x, expectedSecond[i].x);
    EXPECT_FLOAT_EQ(second[i].y, expectedSecond[i].y);
    EXPECT_FLOAT_EQ(second[i].z, expectedSecond[i].z);
  }
}

TEST(PathLength, ConnectedSegmentsAndTheClosingOne) {
  struct Case {
    const char* why;
    PathPointList points;
    bool closed;
    float length;
  };
  // In the case of two contours the sum is 5 for the side to (3, 4), 2 for the second contour's
  // side and 2 for its way back; the first contour gets no closing segment.
  const Case cases[] = {
      {"a closed unit square of a move and three lines", {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}},
       true, 4},
      {"the same square open", {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}}, false, 3},
      {"a move between two contours adds nothing; closing closes the last",
       {{0, 0, 1, 0}, {3, 4, 1, 1}, {10, 0, 1, 0}, {10, 2, 1, 1}}, true, 5 + 2 + 2},
      {"a connected first point adds nothing", {{5, 5, 1, 1}, {5, 8, 1, 1}}, false, 3},
      {"the third value does not count", {{0, 0, 0, 0}, {0, 3, 100, 1}}, false, 3},
      {"no points", {}, true, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(pathLength(c.points, c.closed), c.length) << c.why;
}

TEST(ShiftPath, MovesThePointsOfMovesLinesAndCubics) {
  PathCommandList commands{move(1, 2, 1), line(3, 4, 2), cubic(5, 6, 7, 8, 9, 10), {kPathClose, {0, 0, 1}, {}, {}}};
  // The cubic's end and both controls move by the same amount, which keeps its shape: the checks
  // below see 5 + 10, 8 + 20 and 9 + 10.
  shiftPath(commands, {10, 20, 0.5f});
  EXPECT_FLOAT_EQ(commands[0].p1.x, 11);
  EXPECT_FLOAT_EQ(commands[0].p1.z, 1.5f);
  EXPECT_FLOAT_EQ(commands[1].p1.y, 24);
  EXPECT_FLOAT_EQ(commands[1].p2.x, 0);  // a line's controls stay zero
  EXPECT_FLOAT_EQ(commands[2].p1.x, 15);
  EXPECT_FLOAT_EQ(commands[2].p2.y, 28);
  EXPECT_FLOAT_EQ(commands[2].p3.x, 19);
  EXPECT_FLOAT_EQ(commands[3].p1.x, 0);  // a close is left as it is
}

}  // namespace
}  // namespace quarix
