/*
 * Passes XInput touch and gesture events on as the touch calls of the window, in whole client
 * pixels. Touches keep the server's id, while gestures get one at their begin that is held in
 * gestureId_ until the end reuses it. The frame and move counters belong to touch updates alone;
 * gesture updates are not limited.
 */
#include "window/x11/xi2_touch_events.h"

#include <X11/extensions/XInput2.h>

#include <cmath>

#include "window/window_manager.h"

namespace quarix {
namespace {

// Rounds towards zero, so 12.9 becomes 12 and -0.5 becomes 0. A value int32_t cannot hold becomes
// 0, as casting it would be undefined.
int32_t pixel(double value) {
  if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return 0;
  return static_cast<int32_t>(std::trunc(value));
}

}  // namespace

bool Xi2TouchEvents::deliver(WindowManager& window, const XIDeviceEvent& event, uint32_t movesPerFrameLimit,
                             int32_t frame) {
  if (event.evtype != XI_TouchBegin && event.evtype != XI_TouchUpdate && event.evtype != XI_TouchEnd) return false;
  if (window.renderer == nullptr) return false;
  const int32_t x = pixel(event.event_x), y = pixel(event.event_y);
  // The server's touch ids are 32-bit: handed on whole as the contact id.
  const auto id = static_cast<int32_t>(event.detail);
  switch (event.evtype) {
    case XI_TouchBegin: window.onTouchDown(x, y, 0, 0, id); break;
    case XI_TouchUpdate:
      // The first update of a new frame restarts the count, which is shared by all contacts.
      if (frame != frame_) {
        frame_ = frame;
        moves_ = 0;
      }
      // With a limit of 2, the third update in a frame is dropped here but still reported as
      // consumed.
      if (movesPerFrameLimit != 0 && moves_ >= movesPerFrameLimit) break;
      ++moves_;
      window.onTouchMove(x, y, 0, 0, id);
      break;
    case XI_TouchEnd: window.onTouchUp(x, y, 0, 0, id); break;
    default: break;
  }
  return true;
}

bool Xi2TouchEvents::deliverGesture(WindowManager& window, int type, double clientX, double clientY,
                                    double deltaAngle) {
  const bool pinch = type >= XI_GesturePinchBegin && type <= XI_GesturePinchEnd;
  const bool swipe = type >= XI_GestureSwipeBegin && type <= XI_GestureSwipeEnd;
  if (!pinch && !swipe) return false;
  if (window.renderer == nullptr) return false;
  const int32_t x = pixel(clientX), y = pixel(clientY);
  switch (type) {
    case XI_GesturePinchBegin:
    case XI_GestureSwipeBegin:
      // Ids keep counting across gestures: a late update of an old one never passes for the new one.
      gestureId_ = ++lastGestureId_;
      window.onTouchDown(x, y, 0, 0, gestureId_);
      break;
    case XI_GesturePinchUpdate:
      // Decided for each update, so one pinch can alternate between rotating and zooming.
      window.onTouchGesture(x, y, 0, 0, deltaAngle != 0.0 ? kGestureRotate : kGestureZoom);
      break;
    case XI_GestureSwipeUpdate: window.onTouchGesture(x, y, 0, 0, kGesturePan); break;
    case XI_GesturePinchEnd:
    case XI_GestureSwipeEnd:
      window.onTouchUp(x, y, 0, 0, gestureId_);
      break;
    default: break;
  }
  return true;
}

}  // namespace quarix
