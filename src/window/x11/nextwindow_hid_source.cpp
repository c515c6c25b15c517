/*
 * Measures the default X screen in pixels over a short-lived connection of its own and passes that
 * size to the factory of the wanted touch source.
 */
#include "window/x11/nextwindow_hid_source.h"

#include <X11/Xlib.h>

#include "window/touch/hidraw_touch_manager.h"
#include "window/touch/nextwindow_library_source.h"

namespace quarix {

namespace {

// 0 by 0 where the display cannot be read.
void displaySize(int32_t& width, int32_t& height) {
  width = height = 0;
  // If the connection fails, the factories are still called, with a size of 0 by 0.
  if (Display* display = XOpenDisplay(nullptr)) {
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    XCloseDisplay(display);
  }
}

}  // namespace

std::unique_ptr<TouchManager> makeNextWindowHidSource() {
  int32_t width = 0, height = 0;
  displaySize(width, height);
  return makeHidrawTouchSource(kNextWindowVendor, width, height);
}

std::unique_ptr<TouchManager> makeNextWindowLibrarySource(const std::string& folder) {
  int32_t width = 0, height = 0;
  displaySize(width, height);
  // The three-argument overload does the work; the extra sizes keep this from calling itself.
  return makeNextWindowLibrarySource(folder, width, height);
}

}  // namespace quarix
