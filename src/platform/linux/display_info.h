#pragma once
// Desktop facts from the X server, when one can be reached: the work area
// that the window manager publishes and the screens of the display. The
// X library is loaded on first use; without it, or without a server, the
// results are empty.

#include <cstdint>
#include <string>
#include <vector>

namespace quarix::platform {

struct WorkArea {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The window manager's work area of the current desktop, else the whole
// first screen; false (area untouched) without an X server.
bool readWorkArea(WorkArea* area);
// The screens of the X display, as "<display>.<screen>"; empty without a
// server.
std::vector<std::string> displayDeviceNames();

}  // namespace quarix::platform
