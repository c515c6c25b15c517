#include "shapes/path_dashes.h"

#include <algorithm>
#include <cmath>

#include "shapes/path_flatten.h"
#include "support/log.h"

namespace quarix {
namespace {

// The walk along the outline: where in the pattern it is and what it has
// drawn.
class DashWalk {
public:
  DashWalk(const DashList& dashes, PathPointList& out) : dashes_(dashes), out_(out) {}

  // The phase `offset` units into the pattern.
  void start(float offset) {
    while (dashes_[position_] <= offset) {
      offset -= dashes_[position_];
      penDown_ = !penDown_;
      position_ = (position_ + 1) % dashes_.size();
    }
    remaining_ = dashes_[position_] - offset;
  }

  void moveTo(float x, float y) {
    currentX_ = contourX_ = x;
    currentY_ = contourY_ = y;
    hasCurrent_ = true;
  }

  void closeContour() {
    if (!hasCurrent_) return;
    walkTo(contourX_, contourY_);
    hasCurrent_ = false;
  }

  void walkTo(float x, float y) {
    if (!hasCurrent_) {
      moveTo(x, y);
      return;
    }
    const float dx = x - currentX_, dy = y - currentY_;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) {
      currentX_ = x;
      currentY_ = y;
      return;
    }
    float left = length;
    float stepX = currentX_, stepY = currentY_;
    while (left > 0.0f) {
      const float step = std::min(remaining_, left);
      left -= step;
      const float along = (length - left) / length;
      const float px = currentX_ + dx * along, py = currentY_ + dy * along;
      if (penDown_) {
        if (out_.empty() || std::fabs(out_.back().x - stepX) > 0.00001f || std::fabs(out_.back().y - stepY) > 0.00001f) {
          out_.push_back({stepX, stepY, 1.0f, 0});
        }
        out_.push_back({px, py, 1.0f, 1});
      }
      advance(step);
      stepX = px;
      stepY = py;
    }
    currentX_ = x;
    currentY_ = y;
  }

private:
  void advance(float step) {
    remaining_ -= step;
    if (remaining_ > 0.0f) return;
    position_ = (position_ + 1) % dashes_.size();
    penDown_ = !penDown_;
    remaining_ = dashes_[position_];
  }

  const DashList& dashes_;
  PathPointList& out_;
  size_t position_ = 0;
  bool penDown_ = true;
  float remaining_ = 0.0f;
  bool hasCurrent_ = false;
  float currentX_ = 0.0f, currentY_ = 0.0f;
  float contourX_ = 0.0f, contourY_ = 0.0f;
};

bool patternUsable(const DashList& dashes, float offset) {
  for (float length : dashes) {
    if (!(length > 0.0f) || !std::isfinite(length)) {
      logPrintf(kLogWarning, "applyDashes: a dash length of %g is not a positive number; the outline is not dashed",
                static_cast<double>(length));
      return false;
    }
  }
  if (!std::isfinite(offset)) {
    logPrintf(kLogWarning, "applyDashes: the dash offset is not a finite number; the outline is not dashed");
    return false;
  }
  return true;
}

// A pattern of an odd count repeats with the pen flipped, so its phase
// repeats only after twice its sum.
double patternPeriod(const DashList& dashes) {
  double sum = 0.0;
  for (float length : dashes) sum += length;
  return dashes.size() % 2 == 0 ? sum : 2.0 * sum;
}

// Each dash or gap ends in a step, so the steps are bounded by the
// outline's length over the shortest length, plus one per segment.
bool withinPointLimit(const PathPointList& points, bool closed, const DashList& dashes) {
  const double shortest = *std::min_element(dashes.begin(), dashes.end());
  const double steps = static_cast<double>(pathLength(points, closed)) / shortest + static_cast<double>(points.size());
  if (steps <= static_cast<double>(kMaxPathPoints)) return true;
  logPrintf(kLogWarning, "applyDashes: dashes of %g on an outline of %g make more than %zu points; it is not dashed",
            shortest, static_cast<double>(pathLength(points, closed)), kMaxPathPoints);
  return false;
}

}  // namespace

void applyDashes(PathPointList& points, bool closed, float dashOffset, const DashList& dashes) {
  if (dashes.empty() || !patternUsable(dashes, dashOffset) || !withinPointLimit(points, closed, dashes)) return;
  // The phase search subtracts one length per round: reduced first, it ends
  // within two rounds of the pattern whatever the offset.
  const double period = patternPeriod(dashes);
  if (dashOffset >= period) dashOffset = static_cast<float>(std::fmod(static_cast<double>(dashOffset), period));

  const PathPointList source = points;
  points.clear();
  DashWalk walk(dashes, points);
  walk.start(dashOffset);
  for (const PathPoint& point : source) {
    if (point.connected != 0) {
      walk.walkTo(point.x, point.y);
    } else {
      walk.moveTo(point.x, point.y);
    }
  }
  if (closed) walk.closeContour();
}

}  // namespace quarix
