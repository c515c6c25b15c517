/*
 * Compares a client point with the manager's bands in a fixed order: top edge, sides, bottom edge,
 * drag band. The first match wins, so where a drag band overlaps a resize band the point resizes.
 */
#include "window/band_hit_test.h"

#include "window/window_manager.h"

namespace quarix {
namespace {

// Bands are whatever scripts set: the arithmetic is wide enough for any.
bool within(int64_t value, int64_t min, int64_t max) { return value >= min && value <= max; }

}  // namespace

BandHit hitTestBands(const WindowManager& m, int32_t x, int32_t y) {
  const int64_t w = m.width, h = m.height;
  const bool left = within(x, m.leftResizeMinX, m.leftResizeMaxX);
  // Right and bottom bands are distances from the far edge: with width 800 and a band of 0 to 4, x
  // from 796 to 800 matches.
  const bool right = within(x, w - m.rightResizeMaxX, w - m.rightResizeMinX);
  if (within(y, m.topResizeMinY, m.topResizeMaxY)) {
    return left ? BandHit::TopLeft : right ? BandHit::TopRight : BandHit::Top;
  }
  if (y > m.topResizeMaxY && y < h - m.bottomResizeMaxY && y >= m.topResizeMinY) {
    if (left) return BandHit::Left;
    if (right) return BandHit::Right;
  }
  if (within(y, h - m.bottomResizeMaxY, h - m.bottomResizeMinY)) {
    return left ? BandHit::BottomLeft : right ? BandHit::BottomRight : BandHit::Bottom;
  }
  if (within(y, m.dragMinY, m.dragMaxY) && x > m.leftResizeMaxX && x < w - m.rightResizeMaxX) return BandHit::Caption;
  return BandHit::Client;
}

}  // namespace quarix
