// The X server's touch events, synthesised as the pump receives them:
// begins, updates and ends become touch events with the server's touch id,
// moves beyond the per-turn limit are dropped (begins and ends never), and
// nothing is reported without a renderer.
#include <gtest/gtest.h>

#include <string>

#include "window/null/null_window_manager.h"
#include "window/x11/xi2_touch_events.h"

namespace quarix {
namespace {

class RecordingWindow : public NullWindowManager {
public:
  RecordingWindow() : NullWindowManager(0, 0, 640, 480, 0) {}
  int32_t onTouchDown(int32_t px, int32_t py, int32_t, int32_t, int32_t id) override { return note("down", px, py, id); }
  int32_t onTouchMove(int32_t px, int32_t py, int32_t, int32_t, int32_t id) override { return note("move", px, py, id); }
  int32_t onTouchUp(int32_t px, int32_t py, int32_t, int32_t, int32_t id) override { return note("up", px, py, id); }
  std::string log;

private:
  int32_t note(const char* what, int32_t px, int32_t py, int32_t id) {
    log += std::string(what) + " " + std::to_string(px) + "," + std::to_string(py) + " #" + std::to_string(id) + ";";
    return 0;
  }
};

XIDeviceEvent touch(int type, double x, double y, int id) {
  XIDeviceEvent event{};
  event.evtype = type;
  event.event_x = x;
  event.event_y = y;
  event.detail = id;
  return event;
}

Renderer* someRenderer() { return reinterpret_cast<Renderer*>(uintptr_t{1}); }

TEST(Xi2TouchEvents, BeginsUpdatesAndEndsWithTheServersIds) {
  RecordingWindow window;
  window.renderer = someRenderer();
  Xi2TouchEvents events;
  EXPECT_TRUE(events.deliver(window, touch(XI_TouchBegin, 10.7, 20.2, 300), 0, 1));
  EXPECT_TRUE(events.deliver(window, touch(XI_TouchUpdate, 11, 21, 300), 0, 1));
  EXPECT_TRUE(events.deliver(window, touch(XI_TouchEnd, 12, 22, 300), 0, 1));
  EXPECT_FALSE(events.deliver(window, touch(XI_Motion, 1, 1, 1), 0, 1)) << "not a touch event";
  EXPECT_EQ(window.log, "down 10,20 #300;move 11,21 #300;up 12,22 #300;");
  window.renderer = nullptr;
}

TEST(Xi2TouchEvents, MovesBeyondTheLimitInOneTurnAreDropped) {
  RecordingWindow window;
  window.renderer = someRenderer();
  Xi2TouchEvents events;
  events.deliver(window, touch(XI_TouchBegin, 0, 0, 1), 2, 7);
  for (int i = 1; i <= 5; ++i) events.deliver(window, touch(XI_TouchUpdate, i, 0, 1), 2, 7);
  events.deliver(window, touch(XI_TouchEnd, 9, 0, 1), 2, 7);
  events.deliver(window, touch(XI_TouchUpdate, 6, 0, 2), 2, 8);
  EXPECT_EQ(window.log, "down 0,0 #1;move 1,0 #1;move 2,0 #1;up 9,0 #1;move 6,0 #2;")
      << "two moves of five in turn 7, the end kept, the count starts again in turn 8";
  window.renderer = nullptr;
}

TEST(Xi2TouchEvents, NothingWithoutARenderer) {
  RecordingWindow window;
  Xi2TouchEvents events;
  EXPECT_FALSE(events.deliver(window, touch(XI_TouchBegin, 0, 0, 1), 0, 1));
  EXPECT_EQ(window.log, "");
}

}  // namespace
}  // namespace quarix
