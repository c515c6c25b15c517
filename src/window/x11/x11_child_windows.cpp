#include "window/x11/x11_child_windows.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <memory>

#include "support/log.h"
#include "support/service_registry.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

Display* displayOf(const WindowManager& parent) { return static_cast<Display*>(parent.nativeSurface().display); }

unsigned int side(int32_t length) { return static_cast<unsigned int>(std::max(length, 1)); }

// A window embedded in the child (a page's) fills it, as an embedder's
// windows do: the embedded toolkit follows its window's new size.
void fillWithChildren(Display* display, Window window, int32_t width, int32_t height) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i) XMoveResizeWindow(display, children[i], 0, 0, side(width), side(height));
  if (children != nullptr) XFree(children);
}

}  // namespace

uint32_t X11ChildWindows::create(int32_t x, int32_t y, int32_t width, int32_t height) {
  const NativeSurface surface = parent_.nativeSurface();
  auto* display = static_cast<Display*>(surface.display);
  if (display == nullptr || surface.window == 0) {
    logPrintf(kLogError, "native window: the engine's window is not open");
    return 0;
  }
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, surface.screen);
  attributes.event_mask = NoEventMask;
  const Window window = XCreateWindow(display, surface.window, x, y, side(width), side(height), 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XFlush(display);
  if (window == 0) return 0;
  const auto id = static_cast<uint32_t>(window);
  children_[id] = Child{false, width <= 0 || height <= 0};
  return id;
}

X11ChildWindows::Child* X11ChildWindows::find(uint32_t window, const char* operation) {
  const auto found = children_.find(window);
  if (found != children_.end()) return &found->second;
  logPrintf(kLogError, "native window %s: 0x%x is no child window of the engine's window", operation, window);
  return nullptr;
}

void X11ChildWindows::applyMapping(uint32_t window, const Child& child) {
  Display* display = displayOf(parent_);
  if (display == nullptr) return;
  if (child.visible && !child.empty) {
    XMapWindow(display, window);
  } else {
    XUnmapWindow(display, window);
  }
}

void X11ChildWindows::place(uint32_t window, int32_t x, int32_t y, int32_t width, int32_t height) {
  Child* child = find(window, "place");
  Display* display = displayOf(parent_);
  if (child == nullptr || display == nullptr) return;
  const bool empty = width <= 0 || height <= 0;
  XMoveResizeWindow(display, window, x, y, side(width), side(height));
  fillWithChildren(display, window, width, height);
  if (empty != child->empty) {
    child->empty = empty;
    applyMapping(window, *child);
  }
  XFlush(display);
}

void X11ChildWindows::show(uint32_t window, bool visible) {
  Child* child = find(window, "show");
  if (child == nullptr) return;
  child->visible = visible;
  applyMapping(window, *child);
  if (Display* display = displayOf(parent_)) XFlush(display);
}

void X11ChildWindows::destroy(uint32_t window) {
  if (find(window, "destroy") == nullptr) return;
  children_.erase(window);
  Display* display = displayOf(parent_);
  if (display == nullptr) return;
  XDestroyWindow(display, window);
  XFlush(display);
}

void installX11ChildWindows(WindowManager* parent) {
  static std::unique_ptr<X11ChildWindows> installed;
  services().install<ChildWindows>(nullptr);
  installed = parent != nullptr ? std::make_unique<X11ChildWindows>(*parent) : nullptr;
  services().install<ChildWindows>(installed.get());
}

}  // namespace quarix
