#pragma once
// One source of touch contacts, chosen once at start-up by the "touch"
// option. A source reads its own input (a socket, a HID device, the X
// server's touch events, a vendor library) and reports each contact through
// the window's onTouchDown/Move/Up/Gesture on the window thread. Linux has
// no window messages to offer a source, so each one takes its input where
// it arrives and the window it was registered with receives the contacts.

#include <cstdint>
#include <string>

namespace quarix {

class WindowManager;

class TouchManager {
public:
  TouchManager() = default;
  virtual ~TouchManager();
  TouchManager(const TouchManager&) = delete;
  TouchManager& operator=(const TouchManager&) = delete;

  // The reporting mode: -1 where the source has none.
  virtual int32_t setMode(int32_t mode);
  virtual int32_t resetMode();
  // The source's platform flag ("_touch_tuio", ...); empty for none.
  virtual std::string name() const;
  // The window that receives the contacts: -1 where the source has no use
  // for it, else 0.
  virtual int32_t registerWindow(WindowManager& window);
  virtual int32_t unregisterWindow(WindowManager& window);

  int32_t mode() const { return mode_; }

protected:
  int32_t mode_ = 1;
};

}  // namespace quarix
