#pragma once
// The double-click and dwell detectors. X reports plain presses and
// motion; the window system's own double-click and hover messages are made
// here from them, with the clock given by the caller so tests can drive it.

#include <cstdint>

namespace quarix {

// Two presses of the same button within 500 ms and 4 pixels make a double
// click; the press after a double click starts a new pair.
class DoubleClickDetector {
public:
  static constexpr uint32_t kIntervalMs = 500;
  static constexpr int32_t kSlop = 4;
  // True when this press completes a double click.
  bool press(uint32_t button, int32_t x, int32_t y, uint32_t nowMs);

private:
  bool armed_ = false;
  uint32_t button_ = 0;
  int32_t x_ = 0, y_ = 0;
  uint32_t timeMs_ = 0;
};

// The pointer resting within 4 pixels for 400 ms dwells, once; a move
// further away starts the wait again.
class DwellDetector {
public:
  static constexpr uint32_t kDelayMs = 400;
  static constexpr int32_t kSlop = 4;
  void move(int32_t x, int32_t y, uint32_t nowMs);
  // The pointer left the window: no dwell until it moves again.
  void cancel() { armed_ = false; }
  // True once when the pointer has rested long enough.
  bool poll(uint32_t nowMs);

private:
  bool armed_ = false;
  int32_t x_ = 0, y_ = 0;
  uint32_t sinceMs_ = 0;
};

}  // namespace quarix
