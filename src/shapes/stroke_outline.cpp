#include "shapes/stroke_outline.h"

#include <cmath>

#include "shapes/circle_table.h"
#include "shapes/stroke_geometry.h"

namespace quarix {
namespace {

// Each piece of the outline (a segment, a join, a cap) goes to the builder
// as a fan or strip of its own, so the builder shares the corners the
// piece's triangles have in common and starts a new batch itself when one
// fills up: no index ever needs more than 16 bits.

// The circle tables, kept for the process and rebuilt only for another
// radius.
struct StrokeStorage {
  CircleTable joinTable;
  CircleTable capTable;
};

StrokeStorage& storage() {
  static StrokeStorage kept;
  return kept;
}

Vec2 plus(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }
Vec2 minus(const Vec2& a, const Vec2& b) { return {a.x - b.x, a.y - b.y}; }
Vec2 times(const Vec2& a, float k) { return {a.x * k, a.y * k}; }
float dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
bool same(const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }
float distance(const Vec2& a, const Vec2& b) { return std::sqrt(dot(minus(b, a), minus(b, a))); }

// One end of a stroked segment: side A lies left of the direction (y up).
struct SegmentEnd {
  Vec2 sideA;
  Vec2 centre;
  Vec2 sideB;
  Vec2 direction;  // the segment's vector
  Vec2 unit;
};

SegmentEnd segmentEnd(const Vec2& direction, const Vec2& at, float width) {
  const float length = std::sqrt(dot(direction, direction));
  if (!(length > 0.0f)) return {};
  const Vec2 unit = times(direction, 1.0f / length);
  const float h = width * 0.5f;
  return {plus(at, times({-unit.y, unit.x}, h)), at, plus(at, times({unit.y, -unit.x}, h)), direction, unit};
}

SegmentEnd reversed(const SegmentEnd& end) {
  return {end.sideB, end.centre, end.sideA, times(end.direction, -1.0f), times(end.unit, -1.0f)};
}

class ThickStroke {
public:
  ThickStroke(ModelBuilder& builder, const StrokeStyle& style, StrokeTexCoords& texcoords)
      : builder_(builder), style_(style), texcoords_(texcoords), kept_(storage()) {
    builder_.setDiffuseColor(style_.colour);
  }

  bool run(const PathPointList& points, bool closed, float width) {
    for (const PathPoint& point : points) {
      const Vec2 p{point.x, point.y};
      const float w = width * point.w;
      if (point.connected != 0 && open_) {
        previousU_ = u_;
        u_ = texcoords_.walk(distance(last_, p));
        addPoint(p, w);
      } else {
        // A connected point with nothing open (a closed outline's first
        // point) starts the polyline, walking no distance from nowhere.
        beginPolyline(p, w);
      }
    }
    if (closed && open_) {
      previousU_ = u_;
      u_ = texcoords_.walk(distance(last_, start_));
      closePolyline();
    }
    capOpenEnds();
    builder_.closePrimitive();
    return !failed_;
  }

private:
  // A piece of the outline: a fan about its first vertex, or a strip.
  void begin(int32_t mode) {
    builder_.closePrimitive();
    builder_.mode = mode;
  }
  void vertex(const Vec2& position, float u, float v) { builder_.vertex({position.x, position.y, 0.0f}, {u, v}); }

  void beginPolyline(const Vec2& p, float w) {
    capOpenEnds();
    start_ = last_ = p;
    startWidth_ = lastWidth_ = w;
    open_ = true;
  }

  void addPoint(const Vec2& p, float w) {
    if (!open_) {
      beginPolyline(p, w);
      return;
    }
    // An equal point adds nothing; so does one whose distance underflows,
    // which would give the segment no direction.
    if (same(p, last_) || !(distance(last_, p) > 0.0f)) return;
    SegmentEnd start{}, end{};
    segment(last_, lastWidth_, p, w, start, end);
    if (hasLast_) {
      // The joint is the last point: its arc has that point's width.
      join(lastEnd_, start, lastWidth_);
    } else if (!hasFirst_) {
      first_ = start;
      hasFirst_ = true;
    }
    lastEnd_ = end;
    hasLast_ = true;
    last_ = p;
    lastWidth_ = w;
  }

  void closePolyline() {
    addPoint(start_, startWidth_);
    if (hasFirst_ && hasLast_) {
      u_ = previousU_ = 0.0f;
      join(lastEnd_, first_, startWidth_);
    }
    open_ = false;
    hasFirst_ = hasLast_ = false;
  }

  void capOpenEnds() {
    if (hasFirst_) {
      u_ = previousU_ = 0.0f;
      cap(reversed(first_), startWidth_);
    }
    if (hasLast_) {
      u_ = previousU_ = 0.0f;
      cap(lastEnd_, lastWidth_);
    }
    hasFirst_ = hasLast_ = false;
  }

  void segment(const Vec2& q, float wq, const Vec2& p, float wp, SegmentEnd& start, SegmentEnd& end) {
    const Vec2 d = minus(p, q);
    start = segmentEnd(d, q, wq);
    end = segmentEnd(d, p, wp);
    // On a gentle turn the inner half starts at the previous segment's
    // corner, so the two halves do not overlap there.
    Vec2 cornerA = start.sideA, cornerB = start.sideB;
    if (hasLast_ && dot(start.unit, lastEnd_.unit) > 0.85f) {
      if (turnOf(lastEnd_, start) < 0) {
        cornerB = lastEnd_.sideB;
      } else {
        cornerA = lastEnd_.sideA;
      }
    }
    // Four triangles about the start's centre: (c0, a0, a1) and (c0, a1, c1)
    // on side A (v 1), (c0, c1, b1) and (c0, b1, b0) on side B (v 0).
    begin(kBuildTriangleFan);
    vertex(start.centre, previousU_, 0.5f);
    vertex(cornerA, previousU_, 1.0f);
    vertex(end.sideA, u_, 1.0f);
    vertex(end.centre, u_, 0.5f);
    vertex(end.sideB, u_, 0.0f);
    vertex(cornerB, previousU_, 0.0f);
  }

  // >= 0 when the path turns towards side A (left), so that the join goes
  // on side B; < 0 the other way.
  static int32_t turnOf(const SegmentEnd& last, const SegmentEnd& next) {
    return orient(minus(next.sideB, next.centre), minus(last.sideB, last.centre));
  }

  void join(const SegmentEnd& last, const SegmentEnd& next, float width) {
    if (same(next.sideA, last.sideA) && same(next.sideB, last.sideB)) return;
    const bool sideB = turnOf(last, next) >= 0;
    switch (style_.join) {
      case kJoinBevel:
        bevel(last, next, sideB);
        break;
      case kJoinRound:
        roundJoin(last, next, sideB, width);
        break;
      case kJoinMiter:
        miter(last, next, sideB);
        break;
      default:
        break;
    }
  }

  void bevel(const SegmentEnd& last, const SegmentEnd& next, bool sideB) {
    const float v = sideB ? 0.0f : 1.0f;
    begin(kBuildTriangleFan);
    vertex(last.centre, previousU_, 0.5f);
    vertex(sideB ? last.sideB : last.sideA, previousU_, v);
    vertex(sideB ? next.sideB : next.sideA, previousU_, v);
  }

  void roundJoin(const SegmentEnd& last, const SegmentEnd& next, bool sideB, float width) {
    CircleTable& table = kept_.joinTable;
    if (!prepareCircleTable(table, width * 0.5f)) {
      failed_ = true;
      return;
    }
    const int32_t from = sideB ? arcStart(table, last.direction) : arcEnd(table, last.direction);
    const int32_t to = sideB ? arcStart(table, next.direction) : arcEnd(table, next.direction);
    const float v = sideB ? 0.0f : 1.0f;
    // A fan about the joint from the last corner over the arc to the next.
    begin(kBuildTriangleFan);
    vertex(last.centre, previousU_, 0.5f);
    vertex(sideB ? last.sideB : last.sideA, previousU_, v);
    float u = previousU_;
    // Directions that find no arc (too short to turn at all) get the
    // closing triangle alone, as a bevel.
    if (inTable(table, from) && inTable(table, to)) {
      const int32_t step = sideB ? 1 : -1;
      for (int32_t at = wrapped(table, from + step), walked = 0; at != to && walked < table.count;
           at = wrapped(table, at + step), ++walked) {
        u += 0.01f;
        vertex(plus(last.centre, table.entries[static_cast<size_t>(at)].point), u, v);
      }
    }
    vertex(sideB ? next.sideB : next.sideA, u, v);
  }

  void miter(const SegmentEnd& last, const SegmentEnd& next, bool sideB) {
    const float c = -dot(last.unit, next.unit);
    if ((1.0f - c) * style_.miterLimit * style_.miterLimit < 2.0f) {
      bevel(last, next, sideB);
      return;
    }
    const Vec2 p1 = sideB ? last.sideB : last.sideA;
    const Vec2 p2 = sideB ? next.sideB : next.sideA;
    const float cx = last.unit.x, w1 = last.unit.y, a2 = next.unit.x, v2 = next.unit.y;
    const float denominator = v2 * cx - w1 * a2;
    // Parallel corner lines meet nowhere.
    if (denominator == 0.0f) {
      bevel(last, next, sideB);
      return;
    }
    const float y = ((p2.x - p1.x) * w1 * v2 - w1 * a2 * p2.y + v2 * cx * p1.y) / denominator;
    const float x = std::fabs(v2) <= std::fabs(w1) ? p1.x + cx * (y - p1.y) / w1 : p2.x + a2 * (y - p2.y) / v2;
    if (!std::isfinite(x) || !std::isfinite(y)) {
      bevel(last, next, sideB);
      return;
    }
    const float v = sideB ? 0.0f : 1.0f;
    // (ic, l, n) and (l, n, t): a strip.
    begin(kBuildTriangleStrip);
    vertex(last.centre, previousU_, 0.5f);
    vertex(p1, previousU_, v);
    vertex(p2, previousU_, v);
    vertex({x, y}, previousU_, v);
  }

  void cap(const SegmentEnd& end, float width) {
    if (style_.cap == kCapSquare) {
      // (b, a, a') and (b, a', b').
      const Vec2 e = times(end.unit, width * 0.5f);
      begin(kBuildTriangleFan);
      vertex(end.sideB, 0.0f, 0.0f);
      vertex(end.sideA, 0.0f, 0.0f);
      vertex(plus(end.sideA, e), 0.0f, 0.0f);
      vertex(plus(end.sideB, e), 0.0f, 0.0f);
    } else if (style_.cap == kCapRound) {
      roundCap(end, width);
    }
  }

  // Bulges forward along the end's direction: a fan about its centre from
  // side B over the arc to side A.
  void roundCap(const SegmentEnd& end, float width) {
    CircleTable& table = kept_.capTable;
    if (!prepareCircleTable(table, width * 0.5f)) {
      failed_ = true;
      return;
    }
    const int32_t from = arcStart(table, end.direction);
    const int32_t to = arcStart(table, times(end.direction, -1.0f));
    begin(kBuildTriangleFan);
    vertex(end.centre, 0.0f, 0.0f);
    vertex(end.sideB, 0.0f, 0.0f);
    if (inTable(table, from) && inTable(table, to)) {
      for (int32_t at = wrapped(table, from + 1), walked = 0; at != to && walked < table.count;
           at = wrapped(table, at + 1), ++walked) {
        vertex(plus(end.centre, table.entries[static_cast<size_t>(at)].point), 0.0f, 0.0f);
      }
    }
    vertex(end.sideA, 0.0f, 0.0f);
  }

  static bool inTable(const CircleTable& table, int32_t position) { return position >= 0 && position < table.count; }
  static int32_t wrapped(const CircleTable& table, int32_t position) {
    return (position % table.count + table.count) % table.count;
  }

  ModelBuilder& builder_;
  const StrokeStyle& style_;
  StrokeTexCoords& texcoords_;
  StrokeStorage& kept_;
  bool failed_ = false;

  bool open_ = false;
  bool hasFirst_ = false;
  bool hasLast_ = false;
  Vec2 start_{};
  float startWidth_ = 0.0f;
  Vec2 last_{};
  float lastWidth_ = 0.0f;
  SegmentEnd first_{};
  SegmentEnd lastEnd_{};
  float u_ = 0.0f;
  float previousU_ = 0.0f;
};

}  // namespace

bool strokeThickOutline(ModelBuilder& builder, const PathPointList& points, bool closed, float width,
                        const StrokeStyle& style, StrokeTexCoords& texcoords) {
  ThickStroke stroke(builder, style, texcoords);
  return stroke.run(points, closed, width);
}

}  // namespace quarix
