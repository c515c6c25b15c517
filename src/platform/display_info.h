#pragma once
// Desktop facts from the display server, when one can be reached: the work
// area that the window manager publishes and the screens of the display.
// The system's service answers from the server; the null service (tests,
// runs that must not touch a display) knows no display.

#include <cstdint>
#include <string>
#include <vector>

namespace quarix::platform {

struct WorkArea {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class DisplayInfo {
public:
  virtual ~DisplayInfo() = default;
  // The window manager's work area of the current desktop, else the whole
  // first screen; false (area untouched) without a display server.
  virtual bool readWorkArea(WorkArea* area) = 0;
  // The screens of the display, as "<display>.<screen>"; empty without a
  // server.
  virtual std::vector<std::string> displayDeviceNames() = 0;
};

// The service of the system the engine runs on.
DisplayInfo& systemDisplayInfo();
// Knows no display: no work area, no screens.
DisplayInfo& nullDisplayInfo();

}  // namespace quarix::platform
