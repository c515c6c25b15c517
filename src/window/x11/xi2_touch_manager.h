#pragma once
// The "windows-7" touch source: the X server's own touch events (XInput
// 2.2) on the window. It exists only where the server has a touch screen;
// its name says whose screen it is.

#include <memory>
#include <string>

#include "window/touch/touch_manager.h"

namespace quarix {

class Xi2TouchManager : public TouchManager {
public:
  explicit Xi2TouchManager(std::string name) : name_(std::move(name)) {}

  std::string name() const override { return name_; }
  // Selects the touch events on an X11 window: 0, -1 for any other window
  // or a server without touch events.
  int32_t registerWindow(WindowManager& window) override;
  int32_t unregisterWindow(WindowManager& window) override;

private:
  std::string name_;
};

// Null without a display, without XInput 2.2 or without a touch screen.
std::unique_ptr<TouchManager> makeXi2TouchSource();

}  // namespace quarix
