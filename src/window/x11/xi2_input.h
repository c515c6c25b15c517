#pragma once
// What the engine asks of the X server's input extension (XInput 2): its
// presence and version, the touch events of the window (2.2), the raw
// pointer events of every device on the root window, and what the server
// says of its devices (touch screens, absolute or relative pointers).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include "window/raw_mouse_table.h"

namespace quarix {

struct Xi2Version {
  int opcode = -1;
  int major = 0, minor = 0;
  bool atLeast(int wantMajor, int wantMinor) const {
    return opcode >= 0 && (major > wantMajor || (major == wantMajor && minor >= wantMinor));
  }
};

// The extension's request code and the version both sides speak (asking
// for 2.4, the gestures' version); opcode -1 without the extension.
Xi2Version queryXi2(Display* display);

// Touch begin, update and end of every device on the window, and with
// `gestures` (XInput 2.4) the pinch and swipe gestures too.
bool selectTouchEvents(Display* display, Window window, bool on, bool gestures);
// Raw motion and buttons of every device, on the root window.
bool selectRawPointerEvents(Display* display, Window root);
// The event classes selected on the window for all master devices.
std::vector<int> selectedEventTypes(Display* display, Window window);

// A pointer whose first axis reports positions rather than motion.
bool deviceIsAbsolute(Display* display, int deviceId);

struct UsbId {
  uint32_t vendor = 0, product = 0;
};
// The direct-touch devices (screens, not touch pads) and the USB ids the
// server's driver gives them (0, 0 where it gives none).
std::vector<UsbId> directTouchDevices(Display* display);

// The platform flag of the server's touch source, from the touch screens'
// makers: "_touch_ntrig_windows_7", "_touch_quanta_windows_7",
// "_touch_nextwindow_windows_7" or "_touch_windows_7".
std::string systemTouchName(std::span<const UsbId> devices);

// One raw pointer event as a report of its source device; false for
// events that say nothing to the raw mouse table (other types, button
// releases of the wheel, buttons beyond the wheel).
bool rawMouseReportFromEvent(const XIRawEvent& event, bool absolute, RawMouseReport& report);

}  // namespace quarix
