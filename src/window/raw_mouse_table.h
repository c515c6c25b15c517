#pragma once
// Each physical mouse on its own: a table of at most eight devices, kept
// in order of first appearance for the window's life. Button and wheel
// reports reach the window at once; motion is summed per device and
// reported once per pump turn by flushMoves. The first report of a new
// device only registers it: its motion is not applied.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quarix {

class WindowManager;

struct RawMouseReport {
  uint64_t device = 0;
  // Absolute devices report positions; relative ones report motion.
  bool absolute = false;
  int32_t x = 0, y = 0;
  // Which of x (1) and y (2) the report carries: an absolute report
  // leaves the other axis where it was.
  uint8_t axes = 3;
  int32_t extra = 0;
  // Transitions of the raw button bits (left 1, middle 2, right 4).
  uint32_t pressed = 0, released = 0;
  // The signed wheel delta (positive away from the user); 0 for none.
  int32_t wheel = 0;
};

class RawMouseTable {
public:
  static constexpr size_t kMaxMice = 8;

  // False when the report was ignored (a ninth device).
  bool report(WindowManager& window, const RawMouseReport& report);
  // onRawMouseMove for each device whose position or extra value changed
  // since it was last reported.
  void flushMoves(WindowManager& window);

  size_t count() const { return count_; }

private:
  struct Mouse {
    uint64_t device = 0;
    int32_t x = 0, y = 0, extra = 0;
    int32_t reportedX = 0, reportedY = 0, reportedExtra = 0;
  };
  int32_t eventWord(const WindowManager& window, size_t index) const;

  std::array<Mouse, kMaxMice> mice_{};
  size_t count_ = 0;
};

}  // namespace quarix
