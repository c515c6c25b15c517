#pragma once
// The child windows of the engine's X window. They select no input of
// their own, so the server hands the keyboard, pointer and touch input that
// lands on them to the engine's window, at the matching point of its client
// area, as the input of the window itself (the server's propagation to
// ancestors). X has no empty window: one placed with no width or height is
// kept unmapped until it has a size again. A window another toolkit embeds
// in a child (a page's) is sized with the child to fill it; it takes its own
// input.

#include <cstdint>
#include <unordered_map>

#include "window/child_windows.h"

namespace quarix {

class WindowManager;

class X11ChildWindows final : public ChildWindows {
public:
  // The windows left at the end go with the engine's window.
  explicit X11ChildWindows(WindowManager& parent) : parent_(parent) {}

  uint32_t create(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void place(uint32_t window, int32_t x, int32_t y, int32_t width, int32_t height) override;
  void show(uint32_t window, bool visible) override;
  void destroy(uint32_t window) override;

private:
  struct Child {
    bool visible = false;  // as last asked
    bool empty = false;    // placed with no width or height
  };
  void applyMapping(uint32_t window, const Child& child);
  Child* find(uint32_t window, const char* operation);

  WindowManager& parent_;
  std::unordered_map<uint32_t, Child> children_;
};

// Installs the child windows of the engine's window in the service registry
// (null removes them).
void installX11ChildWindows(WindowManager* parent);

}  // namespace quarix
