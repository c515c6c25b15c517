#pragma once
// The child windows of the engine's X window. They select no input of
// their own, so the server hands the keyboard, pointer and touch input that
// lands on them to the engine's window, at the matching point of its client
// area, as the input of the window itself (the server's propagation to
// ancestors); they select only their exposures, which never propagate. X
// has no empty window: one placed with no width or height is kept unmapped
// until it has a size again. A window another toolkit embeds in a child (a
// page's) is sized with the child to fill it; it takes its own input.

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
  bool exists(uint32_t window) const override;
  bool size(uint32_t window, int32_t& width, int32_t& height) const override;
  bool present(uint32_t window, const uint8_t* pixels, int32_t width, int32_t height, int64_t rowBytes) override;
  bool takeExposed(uint32_t window) override;
  void forwardInput(uint32_t window, const platform::PageInput& input) override;

  // An Expose event of the engine's connection; false when the window is
  // none of these.
  bool noteExposed(uint32_t window);

private:
  struct Child {
    bool visible = false;  // as last asked
    bool empty = false;    // placed with no width or height
    int32_t x = 0, y = 0;  // in the engine's client area
    int32_t width = 0, height = 0;
    bool exposed = false;
    void* gc = nullptr;      // made on the first picture
    void* visual = nullptr;  // the window's, read when it is made
    int depth = 0;
  };
  void applyMapping(uint32_t window, const Child& child);
  Child* find(uint32_t window, const char* operation);

  WindowManager& parent_;
  std::unordered_map<uint32_t, Child> children_;
  bool pixelFormatChecked_ = false;
  bool pixelFormatUsable_ = false;
};

// Installs the child windows of the engine's window in the service registry
// (null removes them).
void installX11ChildWindows(WindowManager* parent);
// The installed child windows' share of an Expose event (the event pump's).
bool x11ChildWindowExposed(uint32_t window);

}  // namespace quarix
