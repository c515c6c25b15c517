/*
 * Sends fake pointer motion and left button events through XTest. A null display_ marks the
 * injector as unusable: the moves and clicks then do nothing and the screen size stays 0.
 */
#include "window/x11/xtest_pointer_injector.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quarix {

XTestPointerInjector::XTestPointerInjector() {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) return;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  width_ = DisplayWidth(display_, DefaultScreen(display_));
  height_ = DisplayHeight(display_, DefaultScreen(display_));
}

XTestPointerInjector::~XTestPointerInjector() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void XTestPointerInjector::moveTo(int32_t x, int32_t y) {
  if (display_ == nullptr) return;
  // Screen -1 means the one the pointer is on.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  // Without a flush the request could wait in Xlib's output buffer.
  XFlush(display_);
}

void XTestPointerInjector::leftButton(bool press) {
  if (display_ == nullptr) return;
  XTestFakeButtonEvent(display_, Button1, press ? True : False, CurrentTime);
  XFlush(display_);
}

}  // namespace quarix
