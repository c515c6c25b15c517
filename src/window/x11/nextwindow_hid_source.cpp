#include "window/x11/nextwindow_hid_source.h"

#include <X11/Xlib.h>

#include "window/touch/hidraw_touch_manager.h"

namespace quarix {

std::unique_ptr<TouchManager> makeNextWindowHidSource() {
  int32_t width = 0, height = 0;
  if (Display* display = XOpenDisplay(nullptr)) {
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    XCloseDisplay(display);
  }
  return makeHidrawTouchSource(kNextWindowVendor, width, height);
}

}  // namespace quarix
