#pragma once
// The platform's child windows of the engine's window, which the
// NATIVE_WINDOW objects own (a player's or a page's own window over the
// scene). Installed in the service registry when the window opens; without
// it there are no child windows. Window thread only.

#include <cstdint>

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
};

}  // namespace quarix
