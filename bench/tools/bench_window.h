#pragma once
// A plain X window standing in for the engine's window manager, for the
// benchmarks that draw through the OpenGL renderer on a display of their
// own; made again with another visual when the renderer asks.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "window/window_manager.h"

namespace quarix::bench {

class BenchWindow : public WindowManager {
public:
  explicit BenchWindow(int size) : WindowManager(0, 0, size, size, 0) {
    width = height = size;
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    screen_ = DefaultScreen(display_);
    visualId_ = XVisualIDFromVisual(DefaultVisual(display_, screen_));
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen_), 0, 0, size, size, 0, 0, 0);
  }
  ~BenchWindow() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool opened() const { return window_ != 0; }
  NativeSurface nativeSurface() const override { return {display_, window_, screen_, visualId_}; }
  int32_t recreateWithVisual(const NativeVisual& visual) override {
    XVisualInfo pattern{};
    pattern.visualid = visual.visualId;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display_, VisualIDMask, &pattern, &count);
    if (found == nullptr) return -1;
    XDestroyWindow(display_, window_);
    const Window root = RootWindow(display_, screen_);
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(display_, root, found->visual, AllocNone);
    window_ = XCreateWindow(display_, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            found->depth, InputOutput, found->visual, CWColormap | CWBorderPixel, &attributes);
    visualId_ = found->visualid;
    XFree(found);
    return 0;
  }
  int32_t showWindow() override {
    XMapWindow(display_, window_);
    XSync(display_, False);
    return 0;
  }

private:
  Display* display_ = nullptr;
  Window window_ = 0;
  int screen_ = 0;
  unsigned long visualId_ = 0;
};

}  // namespace quarix::bench
