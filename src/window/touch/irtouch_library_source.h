#pragma once
// The IRTouch frames through the vendor's library, loaded from the start
// script's folder under its own entry-point names ("StartComDevice",
// "StopComDevice", "RegistCallback", "SetCalibData"). The library calls
// back on a thread of its own with up to two contact rectangles per frame;
// the first contact drives the system pointer (absolute, in 1/65536 of
// the screen for 1/16 of a frame unit), as the vendor's own driver does.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "window/touch/irtouch_tracker.h"
#include "window/touch/touch_manager.h"

namespace quarix {

// The shared library's file name in the script's folder.
inline constexpr const char* kIrTouchLibraryName = "MultiTouchSDK.so";

// Where the pointer goes: the X server's test extension on Linux.
class PointerInjector {
public:
  virtual ~PointerInjector() = default;
  // x and y in pixels of the screen.
  virtual void moveTo(int32_t x, int32_t y) = 0;
  virtual void leftButton(bool press) = 0;
  virtual int32_t screenWidth() const = 0;
  virtual int32_t screenHeight() const = 0;
};

// A frame unit (1/16 of 1/65536 of the screen) as a pixel of a screen of `size` pixels.
int32_t irTouchPixel(int32_t unit, int32_t size);

class IrTouchLibrarySource : public TouchManager {
public:
  explicit IrTouchLibrarySource(std::unique_ptr<PointerInjector> injector);
  ~IrTouchLibrarySource() override;

  std::string name() const override { return "_touch_irtouch_dll"; }
  // Mode 1 is the only mode of this source.
  int32_t setMode(int32_t) override { return -1; }
  int32_t resetMode() override { return -1; }

  // One frame as the library hands it: `count` records of 28 bytes, of
  // which the first four signed 16-bit values are used.
  void frame(const uint8_t* records, int32_t count);

private:
  std::unique_ptr<PointerInjector> injector_;
  IrTouchTracker tracker_;
};

// Loads the library from `folder` and starts its device; null when the
// library is not there.
std::unique_ptr<TouchManager> makeIrTouchLibrarySource(const std::string& folder,
                                                       std::unique_ptr<PointerInjector> injector);

}  // namespace quarix
