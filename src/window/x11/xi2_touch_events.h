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

// Gestures of the server (XInput 2.4, from touch pads): a pinch or swipe
// begins as a touch down and ends as a touch up with the gesture's own id
// (numbered by the window from 1), and each update in between is a touch
// gesture of kind 1 (zoom, a pinch), 3 (rotate, a pinch that turned) or 2
// (pan, a swipe). Positions are client pixels, like the touches'.
inline constexpr int32_t kGestureZoom = 1, kGesturePan = 2, kGestureRotate = 3;

class Xi2TouchEvents {
public:
  // True when the event was a touch event of the window (consumed).
  bool deliver(WindowManager& window, const XIDeviceEvent& event, uint32_t movesPerFrameLimit, int32_t frame);
  // True when the event was a gesture event (pinch or swipe) of the window.
  bool deliverGesture(WindowManager& window, int type, double clientX, double clientY, double deltaAngle);

private:
  int32_t frame_ = -1;
  uint32_t moves_ = 0;
  int32_t gestureId_ = 0;
  int32_t lastGestureId_ = 0;
};

}  // namespace quarix
