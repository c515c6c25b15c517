#pragma once
// A screen capture without a display: nothing to read.

#include "window/screen_capture.h"

namespace quarix {

class NullScreenCapture final : public ScreenCapture {
public:
  bool captureDesktop(const CaptureRect&, CapturedPixels&) override { return false; }
  bool captureWindow(const std::u16string&, const std::u16string&, const CaptureRect&, CapturedPixels&) override {
    return false;
  }
};

}  // namespace quarix
