// The window's input extension on a real server (Xvfb): the "windows-7"
// touch source selects the touch events on the window and takes them off
// again, the server's touch and raw pointer events go through the same
// entry the pump uses, and Xvfb (no touch screen) offers no such source.
#include <gtest/gtest.h>

#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>

#include "support/service_registry.h"
#include "window/event_routing.h"
#include "window/x11/x11_window_manager.h"
#include "window/x11/xi2_touch_manager.h"
#include "window/x11/xtest_pointer_injector.h"

namespace quarix {
namespace {

// Replaces two handlers with ones that append a semicolon-ended entry to log, so one string
// comparison checks which of them ran, how often, in what order and with what values.
class RecordingX11Window : public X11WindowManager {
public:
  RecordingX11Window() : X11WindowManager(0, 0, 200, 100, kDefaultDecorations) {}
  int32_t onTouchDown(int32_t px, int32_t py, int32_t, int32_t, int32_t id) override {
    log += "touch " + std::to_string(px) + "," + std::to_string(py) + " #" + std::to_string(id) + ";";
    return 0;
  }
  int32_t onRawMouseDown(int32_t, int32_t, int32_t b, int32_t) override {
    log += "raw down " + std::to_string(b) + ";";
    return 0;
  }
  std::string log;
};

// Only the answer on raw mouse events can vary, through enabled; the other calls do nothing or
// return a fixed value, and forEachRootLayer never calls its callback.
class RawEnabledHost : public RoutingHost {
public:
  void forEachRootLayer(const std::function<void(RoutingLayer&)>&) override {}
  void windowSizeChanged(int32_t, int32_t) override {}
  void windowStateChanged(int32_t) override {}
  void cursorPositionChanged(int32_t, int32_t) override {}
  void pointerMapping(float&, float&, float&, float&, float&, float&) override {}
  bool desktopChanged(int32_t, int32_t, int32_t, int32_t) override { return false; }
  bool workAreaChanged(int32_t, int32_t, int32_t, int32_t) override { return false; }
  void compositionFlagChanged(bool) override {}
  bool screenSaverAllowed() override { return true; }
  bool rawMouseEventsEnabled() override { return enabled; }
  bool enabled = true;
};

bool has(const std::vector<int>& types, int type) { return std::find(types.begin(), types.end(), type) != types.end(); }

// A non-null pointer to no object: it may be compared with null but never dereferenced.
Renderer* someRenderer() { return reinterpret_cast<Renderer*>(uintptr_t{1}); }

TEST(X11Input, TheTouchSourceSelectsTheWindowsTouchEvents) {
  RecordingX11Window window;
  ASSERT_NE(window.window, 0u);
  EXPECT_FALSE(has(window.selectedInputEvents(), XI_TouchBegin)) << "nothing selected before a source asks";
  Xi2TouchManager source("_touch_windows_7");
  ASSERT_EQ(source.registerWindow(window), 0);
  const std::vector<int> selected = window.selectedInputEvents();
  EXPECT_TRUE(has(selected, XI_TouchBegin) && has(selected, XI_TouchUpdate) && has(selected, XI_TouchEnd));
  // One begin and one end event stand for the pinch and swipe families; the other gesture events
  // go unchecked.
  EXPECT_TRUE(has(selected, XI_GesturePinchBegin) && has(selected, XI_GestureSwipeEnd))
      << "the server speaks XInput 2.4, so its gestures are asked for too";
  EXPECT_EQ(source.unregisterWindow(window), 0);
  EXPECT_FALSE(has(window.selectedInputEvents(), XI_TouchBegin));
}

TEST(X11Input, TouchEventsOfTheWindowOnlyReachIt) {
  RecordingX11Window window;
  window.renderer = someRenderer();
  XIDeviceEvent touch{};
  touch.evtype = XI_TouchBegin;
  touch.event = window.window;
  touch.event_x = 12.5;
  touch.event_y = 30;
  // Above 65535, so an id cut to 16 bits would show up in the log as 4464.
  touch.detail = 70000;
  EXPECT_FALSE(window.handleInputEvent(XI_TouchBegin, &touch)) << "not selected yet";
  ASSERT_TRUE(window.selectTouch(true));
  EXPECT_TRUE(window.handleInputEvent(XI_TouchBegin, &touch));
  // An id that differs from the window's own. The false return and the single log entry below
  // together show that this touch was neither taken nor passed on.
  touch.event = window.window + 1;
  EXPECT_FALSE(window.handleInputEvent(XI_TouchBegin, &touch)) << "another window's touch";
  // The event_x of 12.5 reaches the handler as the whole number 12.
  EXPECT_EQ(window.log, "touch 12,30 #70000;");
  // Takes the fake pointer out before the window's destructor runs, so that no teardown code can
  // meet it.
  window.renderer = nullptr;
}

TEST(X11Input, RawPressesReachTheWindowOnlyWhileEnabled) {
  RawEnabledHost host;
  // The registry is handed the address of a local, so the last line of the test must replace it
  // with null before host goes out of scope.
  services().install<RoutingHost>(&host);
  RecordingX11Window window;
  XIRawEvent press{};
  press.evtype = XI_RawButtonPress;
  press.detail = 1;
  press.sourceid = 4;
  host.enabled = false;
  // While disabled the press still counts as handled: the call returns true, yet onRawMouseDown is
  // not run and the log stays empty.
  EXPECT_TRUE(window.handleInputEvent(XI_RawButtonPress, &press));
  EXPECT_EQ(window.log, "");
  host.enabled = true;
  EXPECT_TRUE(window.handleInputEvent(XI_RawButtonPress, &press));
  EXPECT_EQ(window.log, "raw down 65537;");
  services().install<RoutingHost>(nullptr);
}

TEST(X11Input, AServerWithoutATouchScreenOffersNoSystemSource) {
  EXPECT_EQ(makeXi2TouchSource(), nullptr);
}

}  // namespace
}  // namespace quarix

namespace quarix {
namespace {

// The IRTouch source's pointer: moves and the left button reach the server.
TEST(XTestPointerInjector, MovesAndPressesThePointer) {
  XTestPointerInjector injector;
  ASSERT_GT(injector.screenWidth(), 0);
  // A connection of its own, so the state read below comes from the server and not from the
  // injector.
  Display* display = XOpenDisplay(nullptr);
  // The server handles injected input in its own time: asked until it shows.
  auto pointer = [display](int& px, int& py, unsigned int& mask, bool pressed) {
    // At most 100 queries 10 ms apart, so about a second. Running out reports nothing: the last
    // values read stay in the caller's variables, and the EXPECT lines after the call fail on
    // them.
    for (int i = 0; i < 100; ++i) {
      Window root = 0, child = 0;
      int wx = 0, wy = 0;
      XQueryPointer(display, DefaultRootWindow(display), &root, &child, &px, &py, &wx, &wy, &mask);
      if (((mask & Button1Mask) != 0) == pressed) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  int px = 0, py = 0;
  unsigned int mask = 0;
  injector.moveTo(100, 200);
  injector.leftButton(true);
  pointer(px, py, mask, true);
  EXPECT_EQ(px, 100);
  EXPECT_EQ(py, 200);
  EXPECT_NE(mask & Button1Mask, 0u);
  injector.leftButton(false);
  pointer(px, py, mask, false);
  EXPECT_EQ(mask & Button1Mask, 0u);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace quarix
