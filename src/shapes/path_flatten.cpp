/*
 * Turns moves, lines and cubics into a flat point list, and measures point lists or shifts command
 * lists. flattenPath goes through the commands once, carrying the current point, because a cubic
 * stores its controls and end but not its start. Curves are halved recursively, each flat piece
 * giving only its start, and flattenPath adds the end. The bounds are widened last, from the
 * points that are kept, so dropped moves and refused outlines don't affect them.
 */
#include "shapes/path_flatten.h"

#include <algorithm>
#include <cmath>

#include "support/log.h"

namespace quarix {
namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// p2 and p3 are tested for cubics only, so whatever a move or line holds there can't get it left
// out.
bool commandFinite(const PathCommand& command) {
  if (!finite(command.p1)) return false;
  return command.kind != kPathCubicTo || (finite(command.p2) && finite(command.p3));
}

// Halves first, so that two coordinates near the largest float do not
// overflow; for every other value the result is that of (a + b) / 2.
Vec3 midpoint(const Vec3& a, const Vec3& b) {
  return {a.x * 0.5f + b.x * 0.5f, a.y * 0.5f + b.y * 0.5f, a.z * 0.5f + b.z * 0.5f};
}

float lengthSquared(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

void appendPoint(PathPointList& points, const Vec3& p, uint8_t connected) {
  points.push_back({p.x, p.y, p.z, connected});
}

void flattenCurveTo(PathPointList& points, float tolerance, const CubicPoints& curve, int depth) {
  const float a = distanceSquaredToSegment(curve[0], curve[1], curve[3]);
  const float b = distanceSquaredToSegment(curve[0], curve[2], curve[3]);
  // Compares squares to avoid roots: with a tolerance of 0.5 and controls 0.4 and 0.3 away, 0.25 >
  // 0.16 ends the split. The test is strict, so a tolerance of 0 never passes and only the depth
  // limit ends the recursion.
  if (tolerance * tolerance > std::max(a, b) || depth >= kMaxCurveDepth) {
    appendPoint(points, curve[0], 1);
    return;
  }
  CubicPoints first{}, second{};
  splitCubicAtHalf(curve, first, second);
  // The first half goes first to keep the points in order along the curve.
  flattenCurveTo(points, tolerance, first, depth + 1);
  flattenCurveTo(points, tolerance, second, depth + 1);
}

// Leading moves collapse into the last of them.
void dropLeadingMoves(PathPointList& points) {
  // Moves A, B, C and then a line leave `first` at 2, so A and B go. A list of moves alone keeps
  // its last one, and moves later in the outline stay.
  size_t first = 0;
  while (points.size() - first >= 2 && points[first].connected == 0 && points[first + 1].connected == 0) ++first;
  points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace

float distanceSquaredToSegment(const Vec3& start, const Vec3& point, const Vec3& end) {
  const Vec3 d = minus(end, start);
  const float dd = lengthSquared(d);
  const Vec3 fromStart = minus(point, start);
  // A curve that ends where it starts has no chord; the plain distance avoids dividing by zero and
  // still lets the loop be split.
  if (dd == 0.0f) return lengthSquared(fromStart);
  // For a segment from (0,0,0) to (4,0,0) and the point (6,0,1), t is 24 / 16 = 1.5, so the end is
  // nearest and the result is 4 + 1 = 5. Measured to the endless line it would be 1, and a control
  // beyond the end would pass as flat.
  const float t = (fromStart.x * d.x + fromStart.y * d.y + fromStart.z * d.z) / dd;
  if (t <= 0.0f) return lengthSquared(minus(start, point));
  if (t >= 1.0f) return lengthSquared(minus(end, point));
  const Vec3 onSegment{start.x + t * d.x, start.y + t * d.y, start.z + t * d.z};
  return lengthSquared(minus(onSegment, point));
}

// Both halves share m0123 exactly, so no gap opens between them. In one coordinate, 0, 0, 8, 8
// gives 0, 0, 2, 4 and 4, 6, 8, 8. `first` must not be `curve` itself, whose end is read after
// `first` is written.
void splitCubicAtHalf(const CubicPoints& curve, CubicPoints& first, CubicPoints& second) {
  const Vec3 m01 = midpoint(curve[0], curve[1]);
  const Vec3 m12 = midpoint(curve[1], curve[2]);
  const Vec3 m23 = midpoint(curve[2], curve[3]);
  const Vec3 m012 = midpoint(m01, m12);
  const Vec3 m123 = midpoint(m12, m23);
  const Vec3 m0123 = midpoint(m012, m123);
  first = {curve[0], m01, m012, m0123};
  second = {m0123, m123, m23, curve[3]};
}

void flattenCurve(PathPointList& points, float tolerance, const CubicPoints& curve) {
  flattenCurveTo(points, tolerance, curve, 0);
}

void flattenPath(const PathCommandList& commands, float tolerance, PathPointList& points, bool closed,
                 PathBounds& bounds) {
  points.clear();
  Vec3 current{0.0f, 0.0f, 0.0f};
  size_t leftOut = 0;
  for (const PathCommand& command : commands) {
    // Relies on the three kinds being consecutive values; the last else below then can only be a
    // cubic.
    if (command.kind < kPathMoveTo || command.kind > kPathCubicTo) continue;
    if (!commandFinite(command)) {
      // `current` stays at the last good point, and a following cubic starts from there.
      ++leftOut;
      continue;
    }
    if (command.kind == kPathMoveTo) {
      appendPoint(points, command.p1, 0);
    } else if (command.kind == kPathLineTo) {
      appendPoint(points, command.p1, 1);
    } else {
      // The command keeps its end in p1 and its controls in p2 and p3. The first piece appends
      // `current` again, so the outline holds a repeated point there.
      flattenCurve(points, tolerance, {current, command.p2, command.p3, command.p1});
      appendPoint(points, command.p1, 1);
    }
    current = command.p1;
    if (points.size() > kMaxPathPoints) {
      logPrintf(kLogWarning, "flattenPath: the outline flattens to more than %zu points; it is not drawn",
                kMaxPathPoints);
      points.clear();
      return;
    }
  }
  if (leftOut > 0) {
    logPrintf(kLogWarning, "flattenPath: %zu command(s) with a coordinate that is not a finite number left out",
              leftOut);
  }
  dropLeadingMoves(points);
  // Has to follow dropLeadingMoves, which stops at a connected point and could otherwise erase the
  // marked one.
  if (closed && !points.empty()) points.front().connected = 1;
  for (const PathPoint& point : points) bounds.widen(point);
}

float pathLength(const PathPointList& points, bool closed) {
  float length = 0.0f;
  bool seen = false;
  PathPoint previous{}, contourStart{};
  const auto distance = [](const PathPoint& a, const PathPoint& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  for (const PathPoint& point : points) {
    // `seen` keeps a first point marked connected by a closed path from being measured against the
    // empty `previous`; it starts the contour instead.
    if (point.connected != 0 && seen) {
      length += distance(previous, point);
    } else {
      contourStart = point;
    }
    previous = point;
    seen = true;
  }
  // The corners of a square of side 10 give 30 when open and 40 when closed.
  if (closed && seen) length += distance(previous, contourStart);
  return length;
}

void shiftPath(PathCommandList& commands, const Vec3& offset) {
  const auto move = [&](Vec3& p) {
    p.x += offset.x;
    p.y += offset.y;
    p.z += offset.z;
  };
  for (PathCommand& command : commands) {
    if (command.kind == kPathMoveTo || command.kind == kPathLineTo) {
      move(command.p1);
    } else if (command.kind == kPathCubicTo) {
      move(command.p1);
      move(command.p2);
      move(command.p3);
    }
  }
}

}  // namespace quarix
