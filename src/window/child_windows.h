#pragma once
// The platform's child windows of the engine's window, which the
// NATIVE_WINDOW objects own (a player's or a page's own window over the
// scene). Installed in the service registry when the window opens; without
// it there are no child windows. Window thread only.

#include <cstdint>

#include "platform/page_host.h"

namespace quarix {

class ChildWindows {
public:
  virtual ~ChildWindows() = default;
  // A new child window of the engine's window, not shown, in pixels of the
  // engine's client area; 0 when none can be made. Input that lands on it
  // also reaches the engine's window at the matching point.
  virtual uint32_t create(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void place(uint32_t window, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void show(uint32_t window, bool visible) = 0;
  virtual void destroy(uint32_t window) = 0;

  // Whether the window is one of these and not yet destroyed.
  virtual bool exists(uint32_t /*window*/) const { return false; }
  // The size last given to the window; false for no such window.
  virtual bool size(uint32_t /*window*/, int32_t& /*width*/, int32_t& /*height*/) const { return false; }
  // Draws a picture of four bytes a pixel (blue, green, red, unused; rows
  // top-down, `rowBytes` apart) at the window's top-left corner; false when
  // the window cannot show it.
  virtual bool present(uint32_t /*window*/, const uint8_t* /*pixels*/, int32_t /*width*/, int32_t /*height*/,
                       int64_t /*rowBytes*/) {
    return false;
  }
  // True once after the window's contents were lost (it was mapped,
  // uncovered or grown) and must be drawn again.
  virtual bool takeExposed(uint32_t /*window*/) { return false; }
  // Pointer or touch input that content embedded in the window took for
  // itself (a page's), in pixels of the window: the engine's window gets
  // it at the matching point of its client area, as if it had landed there.
  virtual void forwardInput(uint32_t /*window*/, const platform::PageInput& /*input*/) {}
};

}  // namespace quarix
