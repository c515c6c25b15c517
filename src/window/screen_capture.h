#pragma once
// Reading pixels the engine did not draw: the desktop, or another
// top-level window found by its class and title. The display's back end
// installs one in the service registry; without it (no display, tests)
// every capture answers false.

#include <cstdint>
#include <string>
#include <vector>

namespace quarix {

// Four bytes a pixel (red, green, blue, 255), rows from the bottom.
struct CapturedPixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
};

// A rectangle with a side of 0 or less stands for the whole area.
struct CaptureRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class ScreenCapture {
public:
  virtual ~ScreenCapture() = default;
  // The work area (the screen without the panels that reserve space), or
  // a rectangle of the screen.
  virtual bool captureDesktop(const CaptureRect& rect, CapturedPixels& out) = 0;
  // The first viewable window whose class (either part) and title match; an
  // empty text matches anything.
  virtual bool captureWindow(const std::u16string& windowClass, const std::u16string& title, const CaptureRect& rect,
                             CapturedPixels& out) = 0;
};

}  // namespace quarix
