/*
 * Recognises double clicks and dwells from timed presses and motion. Each detector keeps one
 * reference point with its time, and a flag that says whether they count.
 */
#include "window/pointer_gestures.h"

#include <cstdlib>

namespace quarix {
namespace {

bool within(int32_t a, int32_t b, int32_t slop) { return std::abs(a - b) <= slop; }

}  // namespace

bool DoubleClickDetector::press(uint32_t button, int32_t x, int32_t y, uint32_t nowMs) {
  // The unsigned subtraction survives a wrap of the clock: 0xFFFFFFF0 to 0x10 is 32 ms.
  const bool pairs = armed_ && button == button_ && nowMs - timeMs_ <= kIntervalMs && within(x, x_, kSlop) &&
                     within(y, y_, kSlop);
  if (pairs) {
    armed_ = false;
    return true;
  }
  armed_ = true;
  button_ = button;
  x_ = x;
  y_ = y;
  timeMs_ = nowMs;
  return false;
}

void DwellDetector::move(int32_t x, int32_t y, uint32_t nowMs) {
  // Distance is measured from the resting point, so a slow drift beyond 4 pixels still restarts
  // the wait.
  if (armed_ && within(x, x_, kSlop) && within(y, y_, kSlop)) return;
  armed_ = true;
  x_ = x;
  y_ = y;
  sinceMs_ = nowMs;
}

bool DwellDetector::poll(uint32_t nowMs) {
  if (!armed_ || nowMs - sinceMs_ < kDelayMs) return false;
  armed_ = false;
  return true;
}

}  // namespace quarix
