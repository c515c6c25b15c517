/*
 * Gives touch rectangles lasting ids by matching each frame with the contacts kept from the one
 * before. Tracked contacts choose first, in their stored order, and each takes the nearest free
 * centre within reach; what remains becomes new contacts. The survivors and the new ones then
 * replace the tracked list.
 */
#include "window/touch/irtouch_tracker.h"

#include <algorithm>
#include <array>

namespace quarix {
namespace {

struct Point {
  int32_t x, y, width, height;
  bool taken;
};

Point centreOf(const IrTouchRectangle& r) {
  const int32_t width = r.right - r.left, height = r.bottom - r.top;
  return {r.left + width / 2, r.top + height / 2, width, height, false};
}

// Squared distances order points as true distances do and need no root; 64 bits hold the squares.
int64_t squaredDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const int64_t dx = int64_t{ax} - bx, dy = int64_t{ay} - by;
  return dx * dx + dy * dy;
}

}  // namespace

std::vector<IrTouchContact> IrTouchTracker::frame(std::span<const IrTouchRectangle> rectangles) {
  if (rectangles.empty()) nextId_ = 0;
  const size_t count = std::min(rectangles.size(), kMaxRectangles);
  std::array<Point, kMaxRectangles> points{};
  for (size_t i = 0; i < count; ++i) points[i] = centreOf(rectangles[i]);

  std::vector<IrTouchContact> lost, moved, created;
  std::vector<Tracked> next;
  constexpr int64_t kReachSquared = int64_t{kReach} * kReach;
  for (const Tracked& contact : tracked_) {
    // A contact that went from x 100 to x 130 is expected at 160. A new one has equal current and
    // previous positions, so it is expected where it stands.
    const int32_t predictedX = 2 * contact.x - contact.previousX, predictedY = 2 * contact.y - contact.previousY;
    Point* best = nullptr;
    // The comparison below is strict, so a centre exactly kReach away is out of reach.
    int64_t bestDistance = kReachSquared;
    for (size_t i = 0; i < count; ++i) {
      if (points[i].taken) continue;
      const int64_t distance = squaredDistance(points[i].x, points[i].y, predictedX, predictedY);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = &points[i];
      }
    }
    if (best == nullptr) {
      // The rectangle that was last seen is reported, not the predicted one.
      lost.push_back({IrTouchChange::Lost, contact.id, contact.x, contact.y, contact.width, contact.height});
      continue;
    }
    best->taken = true;
    next.push_back({contact.id, best->x, best->y, contact.x, contact.y, best->width, best->height});
    moved.push_back({IrTouchChange::Moved, contact.id, best->x, best->y, best->width, best->height});
  }
  for (size_t i = 0; i < count; ++i) {
    if (points[i].taken) continue;
    const Point& p = points[i];
    const int32_t id = nextId_++;
    next.push_back({id, p.x, p.y, p.x, p.y, p.width, p.height});
    created.push_back({IrTouchChange::New, id, p.x, p.y, p.width, p.height});
  }
  tracked_ = std::move(next);
  lost.insert(lost.end(), moved.begin(), moved.end());
  lost.insert(lost.end(), created.begin(), created.end());
  return lost;
}

}  // namespace quarix
