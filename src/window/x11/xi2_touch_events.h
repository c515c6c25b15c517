#pragma once
// The X server's own touch events (XInput 2.2: begin, update, end) as the
// window's touch events: positions in client pixels, the touch id as the
// contact id, and at most TUNING's "touch_events_per_frame_limit" moves per
// main-loop turn (0: no limit); begins and ends are never dropped. The pump
// hands each touch event of the window to `deliver`.

#include <cstdint>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace quarix {

class WindowManager;

class Xi2TouchEvents {
public:
  // True when the event was a touch event of the window (consumed).
  bool deliver(WindowManager& window, const XIDeviceEvent& event, uint32_t movesPerFrameLimit, int32_t frame);

private:
  int32_t frame_ = -1;
  uint32_t moves_ = 0;
};

}  // namespace quarix
