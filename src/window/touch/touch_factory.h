#pragma once
// The touch manager named by the "touch" option (compared without case):
// "none", "auto" (the first source that can be made, in a fixed order),
// one named source, or "tuio". Sources that need the X server or a device
// come from the caller, so this library needs neither.

#include <functional>
#include <memory>
#include <string_view>

#include "window/touch/touch_manager.h"

namespace quarix {

using TouchSourceMaker = std::function<std::unique_ptr<TouchManager>()>;

struct TouchSourceMakers {
  TouchSourceMaker system;         // "windows-7": the X server's own touch events
  TouchSourceMaker nextWindowDll;  // "nextwindow-dll"
  TouchSourceMaker nextWindowHid;  // "nextwindow-hid"
  TouchSourceMaker avagoHid;       // "avago-hid"
  TouchSourceMaker irTouchDll;     // "irtouch-dll"
  TouchSourceMaker tuio;           // "tuio"
};

// Null for "none", for an unknown value and when the source(s) cannot be made.
std::unique_ptr<TouchManager> createTouchManager(std::string_view option, const TouchSourceMakers& makers);

}  // namespace quarix
