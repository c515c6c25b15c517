/*
 * Sorts raw reports by device and turns them into the window's raw mouse events. report brings the
 * device's position up to date and tells buttons and wheel at once, and flushMoves later tells
 * positions that differ from the last one told. Positions are kept per device, but the raw button
 * bits live in the window and are shared by all the mice.
 */
#include "window/raw_mouse_table.h"

#include "window/window_manager.h"

namespace quarix {
namespace {

constexpr uint32_t kRawButtons = kButtonLeft | kButtonMiddle | kButtonRight;
constexpr uint32_t kFirstDeviceBit = 0x10000;

// The order in which one report's transitions are told.
constexpr uint32_t kButtonOrder[] = {kButtonLeft, kButtonMiddle, kButtonRight};

// Goes through unsigned so that overflow wraps instead of being undefined: INT32_MAX plus 1 gives
// INT32_MIN.
int32_t wrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

int32_t RawMouseTable::eventWord(const WindowManager& window, size_t index) const {
  // The device bit tells the mice apart: index 0 gives 0x10000, index 2 gives 0x40000. The raw
  // buttons replace the window's ordinary left, middle and right bits.
  const uint32_t word = (window.buttonState & ~kRawButtons) | (kFirstDeviceBit << index) | window.rawButtonState;
  return static_cast<int32_t>(word & kPointerStateMask);
}

bool RawMouseTable::report(WindowManager& window, const RawMouseReport& report) {
  size_t index = 0;
  while (index < count_ && mice_[index].device != report.device) ++index;
  if (index == count_) {
    if (count_ == kMaxMice) return false;
    // A new device starts at 0, 0; buttons and wheel in this first report are still told below,
    // from that position.
    mice_[count_++] = Mouse{report.device};
  } else {
    Mouse& mouse = mice_[index];
    if (report.absolute) {
      if ((report.axes & 1) != 0) mouse.x = report.x;
      if ((report.axes & 2) != 0) mouse.y = report.y;
    } else {
      mouse.x = wrappingAdd(mouse.x, report.x);
      mouse.y = wrappingAdd(mouse.y, report.y);
    }
  }
  Mouse& mouse = mice_[index];
  mouse.extra = report.extra;
  // The shared bits change before each event, so its word is built from the new state. A button
  // both pressed and released in one report gives down, then up.
  for (uint32_t bit : kButtonOrder) {
    if ((report.pressed & bit) != 0) {
      window.rawButtonState |= bit;
      window.onRawMouseDown(mouse.x, mouse.y, eventWord(window, index), mouse.extra);
    }
    if ((report.released & bit) != 0) {
      window.rawButtonState &= ~bit;
      window.onRawMouseUp(mouse.x, mouse.y, eventWord(window, index), mouse.extra);
    }
  }
  if (report.wheel != 0) {
    // The sign is turned round, 120 becoming -120; INT32_MIN has no positive counterpart, so it
    // becomes INT32_MAX.
    const int32_t delta = report.wheel == INT32_MIN ? INT32_MAX : -report.wheel;
    window.onRawMouseWheel(mouse.x, mouse.y, eventWord(window, index), mouse.extra, delta);
  }
  return true;
}

void RawMouseTable::flushMoves(WindowManager& window) {
  for (size_t index = 0; index < count_; ++index) {
    Mouse& mouse = mice_[index];
    // A mouse that went 5 right and 5 back since the last flush compares equal and raises nothing.
    if (mouse.x == mouse.reportedX && mouse.y == mouse.reportedY && mouse.extra == mouse.reportedExtra) continue;
    mouse.reportedX = mouse.x;
    mouse.reportedY = mouse.y;
    mouse.reportedExtra = mouse.extra;
    window.onRawMouseMove(mouse.x, mouse.y, eventWord(window, index), mouse.extra);
  }
}

}  // namespace quarix
