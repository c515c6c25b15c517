// The input extension on the window: touch events of the window itself,
// and raw pointer events of every device (selected on the root window, as
// the server only sends raw events there), each device counted as a mouse
// of its own.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <utility>
#include <vector>

#include "support/log.h"
#include "window/event_routing.h"
#include "window/raw_mouse_table.h"
#include "window/x11/x11_window_manager.h"
#include "window/x11/xi2_input.h"
#include "window/x11/xi2_touch_events.h"

namespace quarix {

// Holds what the input extension needs between events and routes its events to two consumers.
// openXInput() creates the state and selects raw events; selectTouch() adds touch on the window.
// Events then come in through handleGenericEvent(), which fetches their data, and
// handleInputEvent(), which sorts them by type: raw ones go to the mouse table, touches and
// gestures to the touch translator. The state lives until closeXInput(), and the methods that use
// it in between check input_ for null first.
struct X11InputState {
  Xi2Version version;
  bool touchSelected = false;
  Xi2TouchEvents touch;
  RawMouseTable mice;
  // Whether each raw source reports positions, asked of the server once.
  std::vector<std::pair<int, bool>> absoluteSources;

  bool sourceIsAbsolute(Display* display, int deviceId) {
    for (const auto& [id, absolute] : absoluteSources) {
      if (id == deviceId) return absolute;
    }
    // Asking the server costs a round trip, too slow for each motion event, so the answer is kept
    // per device id for as long as this state lives.
    const bool absolute = deviceIsAbsolute(display, deviceId);
    absoluteSources.emplace_back(deviceId, absolute);
    return absolute;
  }
};

void X11WindowManager::openXInput() {
  // The state is created even when the extension is too old, so later calls can test its version:
  // 2.0 is needed for raw events, 2.2 for touch.
  input_ = new X11InputState();
  input_->version = queryXi2(display_);
  if (!input_->version.atLeast(2, 0)) {
    logPrintf(kLogWarning, "%s", "The X server has no XInput 2: no raw mouse input.");
    return;
  }
  selectRawPointerEvents(display_, RootWindow(display_, screen_));
}

void X11WindowManager::closeXInput() {
  delete input_;
  input_ = nullptr;
}

bool X11WindowManager::selectTouch(bool on) {
  if (display_ == nullptr || window == 0 || input_ == nullptr || !input_->version.atLeast(2, 2)) return false;
  // Remembered so that reselectTouch() can repeat the selection and handleInputEvent() can drop
  // touches nobody asked for.
  input_->touchSelected = on;
  // The last argument tells whether the server has version 2.4, the first with pinch and swipe
  // gestures.
  const bool selected = selectTouchEvents(display_, window, on, input_->version.atLeast(2, 4));
  XFlush(display_);
  return selected;
}

// Event selections belong to one X window, so a newly created window starts without them.
void X11WindowManager::reselectTouch() {
  if (input_ != nullptr && input_->touchSelected) {
    selectTouchEvents(display_, window, true, input_->version.atLeast(2, 4));
  }
}

std::vector<int> X11WindowManager::selectedInputEvents() const {
  if (display_ == nullptr || window == 0 || input_ == nullptr || input_->version.opcode < 0) return {};
  return selectedEventTypes(display_, window);
}

void X11WindowManager::flushRawMoves() {
  if (input_ != nullptr) input_->mice.flushMoves(*this);
}

bool X11WindowManager::handleGenericEvent(XEvent& event) {
  XGenericEventCookie& cookie = event.xcookie;
  // Generic events are shared by all extensions; the opcode tells which one sent this. It must be
  // checked before the data is read as XInput's.
  if (input_ == nullptr || input_->version.opcode < 0 || cookie.extension != input_->version.opcode) return false;
  if (!XGetEventData(display_, &cookie)) return false;
  const bool ours = handleInputEvent(cookie.evtype, cookie.data);
  // Every successful XGetEventData needs this call. The data is gone afterwards, so handlers must
  // not keep pointers into it.
  XFreeEventData(display_, &cookie);
  return ours;
}

bool X11WindowManager::handleInputEvent(int type, const void* data) {
  if (data == nullptr || input_ == nullptr) return false;
  RoutingHost* host = routingHost();
  switch (type) {
    case XI_RawMotion:
    case XI_RawButtonPress:
    case XI_RawButtonRelease: {
      // Raw events count as handled even when nobody listens, and the device is then not looked
      // up.
      if (host == nullptr || !host->rawMouseEventsEnabled()) return true;
      const auto& raw = *static_cast<const XIRawEvent*>(data);
      RawMouseReport report;
      if (rawMouseReportFromEvent(raw, input_->sourceIsAbsolute(display_, raw.sourceid), report)) {
        input_->mice.report(*this, report);
      }
      return true;
    }
    case XI_TouchBegin:
    case XI_TouchUpdate:
    case XI_TouchEnd: {
      const auto& touch = *static_cast<const XIDeviceEvent*>(data);
      // Unlike raw events, touches name a window; one for another window is left unhandled. The
      // same test guards the gestures below.
      if (!input_->touchSelected || touch.event != window) return false;
      // Without a host the limit passed on is 0.
      const uint32_t limit = host != nullptr ? host->touchEventsPerFrameLimit() : 0;
      return input_->touch.deliver(*this, touch, limit, turnCount());
    }
    case XI_GesturePinchBegin:
    case XI_GesturePinchUpdate:
    case XI_GesturePinchEnd: {
      const auto& pinch = *static_cast<const XIGesturePinchEvent*>(data);
      if (!input_->touchSelected || pinch.event != window) return false;
      return input_->touch.deliverGesture(*this, type, pinch.event_x, pinch.event_y, pinch.delta_angle);
    }
    case XI_GestureSwipeBegin:
    case XI_GestureSwipeUpdate:
    case XI_GestureSwipeEnd: {
      const auto& swipe = *static_cast<const XIGestureSwipeEvent*>(data);
      if (!input_->touchSelected || swipe.event != window) return false;
      // A swipe has no rotation, so its angle is passed as 0.0 where a pinch gives its
      // delta_angle.
      return input_->touch.deliverGesture(*this, type, swipe.event_x, swipe.event_y, 0.0);
    }
    default: return false;
  }
}

}  // namespace quarix
