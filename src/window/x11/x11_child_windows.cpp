/*
 * Keeps one record for each child window, keyed by its X window id, and makes the Xlib calls that
 * place, show, paint and destroy it. Drawing and placing go through find, which logs and refuses
 * an unknown id, while the plain queries just answer false. The visibility asked for and the
 * emptiness of the size are stored separately, and applyMapping combines them. Expose events set a
 * flag through x11ChildWindowExposed, and takeExposed reads and clears it. One instance at a time
 * is owned here and published in the service registry.
 */
#include "window/x11/x11_child_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

#include "support/log.h"
#include "support/service_registry.h"
#include "window/window_manager.h"
#include "window/x11/x11_window_manager.h"

namespace quarix {
namespace {

Display* displayOf(const WindowManager& parent) { return static_cast<Display*>(parent.nativeSurface().display); }

// X rejects a window whose width or height is 0, so 0 and negative lengths become 1 here. The
// record's empty flag is what remembers that the window should not be seen.
unsigned int side(int32_t length) { return static_cast<unsigned int>(std::max(length, 1)); }

// A window embedded in the child (a page's) fills it, as an embedder's
// windows do: the embedded toolkit follows its window's new size.
void fillWithChildren(Display* display, Window window, int32_t width, int32_t height) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // XQueryTree returns 0 on failure, and then there is no list to walk or free. On success the
  // list belongs to the caller and is null for a window without children.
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
  // The server paints the black background itself, so the window has defined contents before its
  // first picture.
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, surface.screen);
  attributes.event_mask = ExposureMask;
  // A new X window is unmapped, which matches the record's visible = false: nothing appears until
  // show is called.
  const Window window = XCreateWindow(display, surface.window, x, y, side(width), side(height), 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XFlush(display);
  if (window == 0) return 0;
  // X resource ids fit in 32 bits, so the narrowing loses nothing and the id can be turned back
  // into a Window.
  const auto id = static_cast<uint32_t>(window);
  Child child;
  XWindowAttributes made{};
  // The visual and depth were copied from the parent, so they must be read back to be known. If
  // that fails the visual stays null and the depth 0, which the format check in present rejects.
  if (XGetWindowAttributes(display, window, &made) != 0) {
    child.visual = made.visual;
    child.depth = made.depth;
  }
  child.empty = width <= 0 || height <= 0;
  child.x = x;
  child.y = y;
  // The size asked for is recorded, not the one X was given: a child created 0 by 50 is a 1 by 50
  // X window, but size reports 0 by 50.
  child.width = std::max(width, 0);
  child.height = std::max(height, 0);
  children_[id] = child;
  return id;
}

// The pointer leads into children_ and stays valid until that entry is erased; destroy must not
// use it after the erase.
X11ChildWindows::Child* X11ChildWindows::find(uint32_t window, const char* operation) {
  const auto found = children_.find(window);
  if (found != children_.end()) return &found->second;
  logPrintf(kLogError, "native window %s: 0x%x is no child window of the engine's window", operation, window);
  return nullptr;
}

void X11ChildWindows::applyMapping(uint32_t window, const Child& child) {
  Display* display = displayOf(parent_);
  if (display == nullptr) return;
  // Both conditions are needed: show(true) on a 0 by 50 child leaves it unmapped, and a later
  // place at 100 by 50 clears empty and maps it without another show.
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
  child->x = x;
  child->y = y;
  child->width = std::max(width, 0);
  child->height = std::max(height, 0);
  XMoveResizeWindow(display, window, x, y, side(width), side(height));
  fillWithChildren(display, window, width, height);
  // The mapping changes only when the child turns empty or stops being so; a plain move or resize
  // sends no map request. The new size is already set by then, so a child that reappears does so
  // at its final place.
  if (empty != child->empty) {
    child->empty = empty;
    applyMapping(window, *child);
  }
  XFlush(display);
}

void X11ChildWindows::show(uint32_t window, bool visible) {
  Child* child = find(window, "show");
  if (child == nullptr) return;
  // Recorded before applyMapping, which reads it, and kept even if the display is closed.
  child->visible = visible;
  applyMapping(window, *child);
  if (Display* display = displayOf(parent_)) XFlush(display);
}

void X11ChildWindows::destroy(uint32_t window) {
  Child* child = find(window, "destroy");
  if (child == nullptr) return;
  // Copied out first because the erase below ends the life of the record. The record goes even
  // when the display is closed and no X call can be made.
  void* gc = child->gc;
  children_.erase(window);
  Display* display = displayOf(parent_);
  if (display == nullptr) return;
  if (gc != nullptr) XFreeGC(display, static_cast<GC>(gc));
  XDestroyWindow(display, window);
  XFlush(display);
}

bool X11ChildWindows::exists(uint32_t window) const { return children_.contains(window); }

bool X11ChildWindows::size(uint32_t window, int32_t& width, int32_t& height) const {
  const auto found = children_.find(window);
  if (found == children_.end()) return false;
  width = found->second.width;
  height = found->second.height;
  return true;
}

bool X11ChildWindows::noteExposed(uint32_t window) {
  const auto found = children_.find(window);
  if (found == children_.end()) return false;
  found->second.exposed = true;
  return true;
}

bool X11ChildWindows::takeExposed(uint32_t window) {
  const auto found = children_.find(window);
  // Reading consumes the flag, so several exposures between two calls are reported as one.
  if (found == children_.end() || !found->second.exposed) return false;
  found->second.exposed = false;
  return true;
}

bool X11ChildWindows::present(uint32_t window, const uint8_t* pixels, int32_t width, int32_t height,
                              int64_t rowBytes) {
  Child* child = find(window, "present");
  const NativeSurface surface = parent_.nativeSurface();
  auto* display = static_cast<Display*>(surface.display);
  if (child == nullptr || display == nullptr || pixels == nullptr || width <= 0 || height <= 0) return false;
  auto* visual = static_cast<Visual*>(child->visual);
  // Checked once, on the first picture, and the answer serves the other children too, since each
  // copies its visual and depth from the same parent. The error is thus logged once and not for
  // each picture.
  if (!pixelFormatChecked_) {
    // The pictures are 32-bit little-endian pixels with red in the third
    // byte: a true-colour visual of that layout shows them as they are.
    pixelFormatChecked_ = true;
    pixelFormatUsable_ = (child->depth == 24 || child->depth == 32) && visual != nullptr &&
                         visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF &&
                         ImageByteOrder(display) == LSBFirst;
    if (!pixelFormatUsable_) {
      logPrintf(kLogError, "native window present: the display's %d-bit visual cannot show the pictures",
                child->depth);
    }
  }
  if (!pixelFormatUsable_) return false;
  // The graphics context is kept in the record for later pictures and freed by destroy.
  if (child->gc == nullptr) child->gc = XCreateGC(display, window, 0, nullptr);
  if (child->gc == nullptr) return false;
  // The image only borrows the pixels: its data is taken back before it goes.
  XImage* image = XCreateImage(display, visual, static_cast<unsigned int>(child->depth), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint8_t*>(pixels)), static_cast<unsigned int>(width),
                               static_cast<unsigned int>(height), 32, static_cast<int>(rowBytes));
  if (image == nullptr) return false;
  // A depth of 24 may still be stored in fewer than 32 bits per pixel on some servers, and the
  // four-byte pixels would then be misread.
  if (image->bits_per_pixel != 32) {
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  // Xlib copies the pixels into its requests before returning, so the caller's buffer is not
  // needed after this method ends.
  XPutImage(display, window, static_cast<GC>(child->gc), image, 0, 0, 0, 0, static_cast<unsigned int>(width),
            static_cast<unsigned int>(height));
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(display);
  return true;
}

void X11ChildWindows::forwardInput(uint32_t window, const platform::PageInput& input) {
  Child* child = find(window, "input");
  auto* parent = dynamic_cast<X11WindowManager*>(&parent_);
  if (child == nullptr || parent == nullptr) return;
  // Input arrives relative to the child and is moved into the engine's client area: a point at 5,
  // 6 in a child placed at 40, 30 becomes 45, 36.
  parent->handleChildInput(input, child->x + input.x, child->y + input.y);
}

namespace {
std::unique_ptr<X11ChildWindows>& installedChildWindows() {
  static std::unique_ptr<X11ChildWindows> installed;
  return installed;
}
}  // namespace

void installX11ChildWindows(WindowManager* parent) {
  std::unique_ptr<X11ChildWindows>& installed = installedChildWindows();
  // The registry entry is cleared before the assignment below destroys the previous object, so the
  // registry never points to a deleted one.
  services().install<ChildWindows>(nullptr);
  installed = parent != nullptr ? std::make_unique<X11ChildWindows>(*parent) : nullptr;
  services().install<ChildWindows>(installed.get());
}

bool x11ChildWindowExposed(uint32_t window) {
  const std::unique_ptr<X11ChildWindows>& installed = installedChildWindows();
  return installed != nullptr && installed->noteExposed(window);
}

}  // namespace quarix
