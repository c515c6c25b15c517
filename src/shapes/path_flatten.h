#pragma once
// Turning drawing commands into points: lines are copied, cubic curves are
// split at their middle until each piece is flat within the tolerance. Also
// the length of a point list and moving a command list.

#include <array>

#include "shapes/path_records.h"

namespace quarix {

// A cubic's start, first control, second control and end.
using CubicPoints = std::array<Vec3, 4>;

// Replaces `points` by the flattened commands; the current point starts at
// the origin. Leading moves collapse into the last of them; with `closed`
// the first point is marked connected (its closing segment is drawn).
// `bounds` is widened by every point. A command with a coordinate that is
// not a finite number is left out (logged); an outline of more than
// kMaxPathPoints points is refused: the list is left empty (logged).
void flattenPath(const PathCommandList& commands, float tolerance, PathPointList& points, bool closed,
                 PathBounds& bounds);
// Appends the starts of the curve's flat pieces, each connected; the end
// point is the caller's to append.
void flattenCurve(PathPointList& points, float tolerance, const CubicPoints& curve);
// Squared distance of `point` from the segment start..end, in three dimensions.
float distanceSquaredToSegment(const Vec3& start, const Vec3& point, const Vec3& end);
// De Casteljau at one half, in all three coordinates.
void splitCubicAtHalf(const CubicPoints& curve, CubicPoints& first, CubicPoints& second);
// The 2-D length of the connected segments, with the closing segment of the
// last contour when `closed`.
float pathLength(const PathPointList& points, bool closed);
// Adds the offset to the points of moves, lines and cubics.
void shiftPath(PathCommandList& commands, const Vec3& offset);

}  // namespace quarix
