#pragma once
// The top-level windows that other programs show on the desktop, found by
// the process id their owner publishes on them: whether they are minimised,
// asking them to close, showing them minimised, normal or maximised, and
// pressing keys into them. The system's service talks to the display
// server on a connection of its own; the null one knows no windows.

#include <cstdint>
#include <vector>

namespace quarix::platform {

enum class WindowShow : uint8_t { minimized, restored, maximized };

class ProcessWindows {
public:
  virtual ~ProcessWindows() = default;
  // The windows whose owner says it is pid; empty without a display.
  virtual std::vector<uint32_t> windowsOf(int32_t pid) = 0;
  // True when the window manager shows the window as an icon.
  virtual bool isMinimized(uint32_t window) = 0;
  // Asks the window to close the way a window manager's close button does.
  virtual bool requestClose(uint32_t window) = 0;
  virtual bool show(uint32_t window, WindowShow how) = 0;
  // Focuses the window (0: leaves the focus), then presses and releases the
  // key, with the modifier held around it when the modifier is above 0.
  // Both are Windows virtual-key codes; an unknown code presses nothing.
  virtual bool pressKey(uint32_t window, int32_t key, int32_t modifier) = 0;
};

ProcessWindows& systemProcessWindows();
ProcessWindows& nullProcessWindows();

}  // namespace quarix::platform
