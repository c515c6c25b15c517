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

// Hand-made touch and gesture events go into Xi2TouchEvents, and a window that logs its touch
// callbacks shows what came out. The deliver calls return whether the event was taken, and the log
// shows what the window was told. The last two arguments of deliver are the limit of moves per
// turn and the turn's number. A window starts without a renderer, so the tests that expect
// callbacks set a fake one first.
class RecordingWindow : public NullWindowManager {
public:
  RecordingWindow() : NullWindowManager(0, 0, 640, 480, 0) {}
  int32_t onTouchDown(int32_t px, int32_t py, int32_t, int32_t, int32_t id) override { return note("down", px, py, id); }
  int32_t onTouchMove(int32_t px, int32_t py, int32_t, int32_t, int32_t id) override { return note("move", px, py, id); }
  int32_t onTouchUp(int32_t px, int32_t py, int32_t, int32_t, int32_t id) override { return note("up", px, py, id); }
  // The number after # is the kind of gesture here, while in the other entries it is the touch id.
  int32_t onTouchGesture(int32_t px, int32_t py, int32_t, int32_t, int32_t kind) override {
    return note("gesture", px, py, kind);
  }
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

// A non-null value that points to no object, so it may be compared with null but never followed.
Renderer* someRenderer() { return reinterpret_cast<Renderer*>(uintptr_t{1}); }

TEST(Xi2TouchEvents, BeginsUpdatesAndEndsWithTheServersIds) {
  RecordingWindow window;
  window.renderer = someRenderer();
  Xi2TouchEvents events;
  // Positions lose their fraction: 10.7,20.2 is told as 10,20. The limit of 0 does not hold back
  // the move that follows.
  EXPECT_TRUE(events.deliver(window, touch(XI_TouchBegin, 10.7, 20.2, 300), 0, 1));
  EXPECT_TRUE(events.deliver(window, touch(XI_TouchUpdate, 11, 21, 300), 0, 1));
  EXPECT_TRUE(events.deliver(window, touch(XI_TouchEnd, 12, 22, 300), 0, 1));
  EXPECT_FALSE(events.deliver(window, touch(XI_Motion, 1, 1, 1), 0, 1)) << "not a touch event";
  EXPECT_EQ(window.log, "down 10,20 #300;move 11,21 #300;up 12,22 #300;");
  // Takes the fake pointer away before the window is destroyed.
  window.renderer = nullptr;
}

TEST(Xi2TouchEvents, MovesBeyondTheLimitInOneTurnAreDropped) {
  RecordingWindow window;
  window.renderer = someRenderer();
  Xi2TouchEvents events;
  events.deliver(window, touch(XI_TouchBegin, 0, 0, 1), 2, 7);
  // Moves 1 and 2 use up the limit of 2, so 3, 4 and 5 are dropped. The up at 9,0 still gets
  // through in the same turn.
  for (int i = 1; i <= 5; ++i) events.deliver(window, touch(XI_TouchUpdate, i, 0, 1), 2, 7);
  events.deliver(window, touch(XI_TouchEnd, 9, 0, 1), 2, 7);
  // The new turn number 8 alone restarts the count; no other call is needed between turns.
  events.deliver(window, touch(XI_TouchUpdate, 6, 0, 2), 2, 8);
  EXPECT_EQ(window.log, "down 0,0 #1;move 1,0 #1;move 2,0 #1;up 9,0 #1;move 6,0 #2;")
      << "two moves of five in turn 7, the end kept, the count starts again in turn 8";
  window.renderer = nullptr;
}

TEST(Xi2TouchEvents, NothingWithoutARenderer) {
  RecordingWindow window;
  // No renderer was set, so even a begin is refused and leaves the log empty.
  Xi2TouchEvents events;
  EXPECT_FALSE(events.deliver(window, touch(XI_TouchBegin, 0, 0, 1), 0, 1));
  EXPECT_EQ(window.log, "");
}

TEST(Xi2TouchEvents, PinchesAndSwipesAreGesturesWithIdsOfTheirOwn) {
  RecordingWindow window;
  window.renderer = someRenderer();
  Xi2TouchEvents events;
  struct Step {
    int type;
    double x, y, angle;
  };
  // A begin becomes a touch down and an end a touch up, both with the gesture's own id: 1 for the
  // pinch, 2 for the swipe. Only the pinch update with an angle of 4.5 turns into kind 3; the one
  // with angle 0 stays kind 1.
  const Step steps[] = {
      {XI_GesturePinchBegin, 10.9, 20, 0}, {XI_GesturePinchUpdate, 11, 21, 0}, {XI_GesturePinchUpdate, 12, 22, 4.5},
      {XI_GesturePinchEnd, 13, 23, 0},     {XI_GestureSwipeBegin, 50, 60, 0},  {XI_GestureSwipeUpdate, 55, 60, 0},
      {XI_GestureSwipeEnd, 60, 60, 0},
  };
  for (const Step& step : steps) EXPECT_TRUE(events.deliverGesture(window, step.type, step.x, step.y, step.angle));
  EXPECT_FALSE(events.deliverGesture(window, XI_TouchBegin, 0, 0, 0)) << "not a gesture";
  EXPECT_EQ(window.log,
            "down 10,20 #1;gesture 11,21 #1;gesture 12,22 #3;up 13,23 #1;"
            "down 50,60 #2;gesture 55,60 #2;up 60,60 #2;")
      << "zoom 1, rotate 3 (a turning pinch), pan 2; client positions; the second gesture has id 2";
  // The same object has just delivered gestures, so the refusal below is due to the missing
  // renderer alone.
  window.renderer = nullptr;
  EXPECT_FALSE(events.deliverGesture(window, XI_GesturePinchBegin, 0, 0, 0)) << "nothing without a renderer";
}

}  // namespace
}  // namespace quarix
