// What the X server and other clients hand the window, as arbitrary
// values: keysyms and lock states for the key table, presses and moves for
// the click and dwell detectors, band settings for the frame hit test,
// and clipboard bytes in both of the encodings a selection owner may send.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/text_encoding.h"
#include "window/band_hit_test.h"
#include "window/null/null_window_manager.h"
#include "window/pointer_gestures.h"
#include "window/x11/keysym_table.h"

namespace {

template <typename T>
bool take(const uint8_t*& data, size_t& size, T& value) {
  if (size < sizeof(T)) return false;
  std::memcpy(&value, data, sizeof(T));
  data += sizeof(T);
  size -= sizeof(T);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarix;
  const uint8_t* whole = data;
  const size_t wholeSize = size;
  DoubleClickDetector clicks;
  DwellDetector dwell;
  NullWindowManager window(0, 0, 800, 600, 0);
  struct Step {
    uint32_t keysym0, keysym1, time;
    int16_t x, y;
    uint8_t button, flags;
  } step{};
  while (take(data, size, step)) {
    (void)keyCodeForKeysyms(step.keysym0, step.keysym1, (step.flags & 1) != 0);
    (void)commandKeyForKeysym(step.keysym0);
    (void)clicks.press(step.button, step.x, step.y, step.time);
    dwell.move(step.x, step.y, step.time);
    (void)dwell.poll(step.time + step.keysym1 % 1000);
    window.setDragRangeY(step.x, step.y);
    window.setLeftResizeRangeX(static_cast<int32_t>(step.keysym0), step.x);
    window.setRightResizeRangeX(step.y, static_cast<int32_t>(step.keysym1));
    window.setBottomResizeRangeY(static_cast<int32_t>(step.time), static_cast<int32_t>(step.keysym1));
    (void)hitTestBands(window, step.x, step.y);
  }
  (void)utf8BytesToWide(whole, wholeSize);
  (void)ansiToWide(reinterpret_cast<const char*>(whole), wholeSize);
  return 0;
}
