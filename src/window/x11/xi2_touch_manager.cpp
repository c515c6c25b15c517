/*
 * Connects the touch source interface to the X11 window, which does the actual event selection.
 * The factory probes the server first and builds a manager only if touch can work there.
 */
#include "window/x11/xi2_touch_manager.h"

#include <X11/Xlib.h>

#include "window/x11/x11_window_manager.h"
#include "window/x11/xi2_input.h"

namespace quarix {

int32_t Xi2TouchManager::registerWindow(WindowManager& window) {
  auto* x11 = dynamic_cast<X11WindowManager*>(&window);
  return x11 != nullptr && x11->selectTouch(true) ? 0 : -1;
}

int32_t Xi2TouchManager::unregisterWindow(WindowManager& window) {
  auto* x11 = dynamic_cast<X11WindowManager*>(&window);
  return x11 != nullptr && x11->selectTouch(false) ? 0 : -1;
}

std::unique_ptr<TouchManager> makeXi2TouchSource() {
  // A connection of its own: the choice is made before the window exists.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  std::unique_ptr<TouchManager> manager;
  // Touch classes exist only from XInput 2.2 on, so the version is settled before devices are
  // searched.
  if (queryXi2(display).atLeast(2, 2)) {
    const std::vector<UsbId> screens = directTouchDevices(display);
    if (!screens.empty()) manager = std::make_unique<Xi2TouchManager>(systemTouchName(screens));
  }
  // Reached with or without a manager, which keeps only the name and not the connection.
  XCloseDisplay(display);
  return manager;
}

}  // namespace quarix
