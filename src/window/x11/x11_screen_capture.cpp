#include "window/x11/x11_screen_capture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

#include "support/service_registry.h"
#include "support/text_encoding.h"
#include "window/screen_capture.h"

namespace quarix {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1ul) == 0) ++shift;
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long top = mask >> shift;
  return static_cast<uint8_t>(value * 255ul / top);
}

// Clamps the rectangle to the drawable's (width, height); false when empty.
bool clampTo(CaptureRect& rect, int32_t width, int32_t height) {
  if (rect.width <= 0 || rect.height <= 0) rect = {0, 0, width, height};
  const int32_t x0 = std::clamp(rect.x, 0, width), y0 = std::clamp(rect.y, 0, height);
  const int32_t x1 = std::clamp(rect.x + rect.width, 0, width), y1 = std::clamp(rect.y + rect.height, 0, height);
  rect = {x0, y0, x1 - x0, y1 - y0};
  return rect.width > 0 && rect.height > 0;
}

bool readDrawable(Display* display, Window window, CaptureRect rect, CapturedPixels& out) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) return false;
  if (!clampTo(rect, attributes.width, attributes.height)) return false;
  std::unique_ptr<XImage, ImageDestroyer> image(XGetImage(display, window, rect.x, rect.y,
                                                          static_cast<unsigned>(rect.width),
                                                          static_cast<unsigned>(rect.height), AllPlanes, ZPixmap));
  if (image == nullptr) return false;
  out.width = rect.width;
  out.height = rect.height;
  out.rgba.assign(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4, 255);
  for (int32_t row = 0; row < rect.height; ++row) {
    uint8_t* target = out.rgba.data() + static_cast<size_t>(rect.height - 1 - row) * rect.width * 4;
    for (int32_t column = 0; column < rect.width; ++column, target += 4) {
      const unsigned long pixel = XGetPixel(image.get(), column, row);
      target[0] = channel(pixel, image->red_mask);
      target[1] = channel(pixel, image->green_mask);
      target[2] = channel(pixel, image->blue_mask);
    }
  }
  return true;
}

// _NET_WORKAREA's first rectangle, else the whole screen.
CaptureRect workArea(Display* display, Window root) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  CaptureRect area{0, 0, attributes.width, attributes.height};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  const Atom workarea = XInternAtom(display, "_NET_WORKAREA", True);
  if (workarea != None &&
      XGetWindowProperty(display, root, workarea, 0, 4, False, XA_CARDINAL, &type, &format, &count, &remaining,
                         &data) == Success &&
      data != nullptr && format == 32 && count >= 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    area = {static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]), static_cast<int32_t>(values[2]),
            static_cast<int32_t>(values[3])};
  }
  if (data != nullptr) XFree(data);
  return area;
}

std::string windowTitle(Display* display, Window window) {
  std::string title;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", True);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
  if (netName != None && utf8 != None &&
      XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) ==
          Success &&
      data != nullptr && format == 8) {
    title.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

bool classMatches(Display* display, Window window, const std::string& wanted) {
  if (wanted.empty()) return true;
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) == 0) return false;
  const bool matches = (hint.res_name != nullptr && wanted == hint.res_name) ||
                       (hint.res_class != nullptr && wanted == hint.res_class);
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return matches;
}

// Depth first below `parent`: a window manager puts client windows inside
// frames of its own.
Window findWindow(Display* display, Window parent, const std::string& windowClass, const std::string& title,
                  int depth) {
  Window root = None, parentOut = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (depth > 3 || XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0) return None;
  Window found = None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    const Window child = children[i];
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, child, &attributes) == 0 || attributes.map_state != IsViewable) continue;
    if (classMatches(display, child, windowClass) && (title.empty() || windowTitle(display, child) == title)) {
      found = child;
    } else {
      found = findWindow(display, child, windowClass, title, depth + 1);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

class X11ScreenCapture final : public ScreenCapture {
public:
  bool captureDesktop(const CaptureRect& rect, CapturedPixels& out) override {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (display == nullptr) return false;
    const Window root = DefaultRootWindow(display.get());
    const CaptureRect area = rect.width > 0 && rect.height > 0 ? rect : workArea(display.get(), root);
    return readDrawable(display.get(), root, area, out);
  }

  bool captureWindow(const std::u16string& windowClass, const std::u16string& title, const CaptureRect& rect,
                     CapturedPixels& out) override {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (display == nullptr) return false;
    const Window window = findWindow(display.get(), DefaultRootWindow(display.get()), wideStringToUtf8(windowClass),
                                     wideStringToUtf8(title), 0);
    return window != None && readDrawable(display.get(), window, rect, out);
  }
};

}  // namespace

void installX11ScreenCapture() {
  static X11ScreenCapture capture;
  services().install<ScreenCapture>(&capture);
}

}  // namespace quarix
