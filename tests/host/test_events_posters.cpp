// Every poster of the layer, in operation order: the handler call it leads
// to, with the target and the typed arguments it must pass.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/event_posters.h"
#include "host/focus_capture.h"
#include "host/test_events_support.h"
#include "support/memory.h"

namespace quarix {
namespace {

using test::labelledObject;
using test::RecordingInvoker;

class NoFocusNatives : public FocusNatives {
public:
  void callClearFocus(const ScriptObject&) override {}
  void callSetFocus(const ScriptObject&) override {}
};

class PosterTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }

  std::vector<std::string> drain() {
    RecordingInvoker invoker;
    queue->dispatchEvents(invoker);
    return invoker.calls;
  }

  ScriptObject target = labelledObject('T');
  ScriptObject focusObject = labelledObject('F');
  ScriptObject request = labelledObject('R');
  test::Scanned<EventQueue> queue;
  FocusCapture focus;
  EventPosters posters{*queue, focus, nullptr};
};

struct PosterCase {
  PosterId id;
  std::vector<std::string> calls;  // with the focus set to F
};

// Arguments: x 10, y 20, buttons 1, delta 3, device 7, width 30, height 40,
// id 5, gesture 9, key 65, modifiers 2, done 50, total 100, pressure 0.5,
// format "fmt", text "txt", request R; target T where the poster takes one.
const PosterCase kPosterCases[] = {
    {PosterId::CollisionEnd, {"on_collision_end(T)"}},
    {PosterId::CollisionStart, {"on_collision_start(T)"}},
    {PosterId::Complete, {"on_complete(T)"}},
    {PosterId::DriveMount, {"on_drive_mount(T, \"txt\")"}},
    {PosterId::DriveUnmount, {"on_drive_unmount(T, \"txt\")"}},
    {PosterId::Progress, {"on_progress(T, 50, 100)"}},
    {PosterId::Focus, {"on_focus(T)"}},
    {PosterId::FocusGain, {"on_focus_gain(T)"}},
    {PosterId::FocusLost, {"on_focus_lost(T)"}},
    {PosterId::Fullscreen, {"on_fullscreen()"}},
    {PosterId::KeyDown, {"on_key_down(F, 65, 2)", "on_key_down(65, 2)"}},
    {PosterId::KeyDownSink, {"on_key_down_sink(F, 65, 2)", "on_key_down_sink(65, 2)"}},
    {PosterId::KeyPress, {"on_key_press(F, 65, 2)", "on_key_press(65, 2)"}},
    {PosterId::KeyUp, {"on_key_up(F, 65, 2)", "on_key_up(65, 2)"}},
    {PosterId::Load, {"on_load(T)"}},
    {PosterId::Loading, {"on_loading(T)"}},
    {PosterId::LocaleChange, {"on_locale_change(T)"}},
    {PosterId::DisplayChange, {"on_display_change(T)"}},
    {PosterId::CompositionChange, {"on_composition_change(T)"}},
    {PosterId::Maximize, {"on_maximize(T)"}},
    {PosterId::Minimize, {"on_minimize(T)"}},
    {PosterId::Quit, {"on_quit()"}},
    {PosterId::MouseClick, {"on_mouse_click(10, 20, 1)"}},
    {PosterId::MouseClickTo, {"on_mouse_click(T, 10, 20, 1)"}},
    {PosterId::MouseDoubleClick, {"on_mouse_double_click(10, 20, 1)"}},
    {PosterId::MouseDoubleClickTo, {"on_mouse_double_click(T, 10, 20, 1)"}},
    {PosterId::MouseDown, {"on_mouse_down(10, 20, 1)"}},
    {PosterId::MouseDownTo, {"on_mouse_down(T, 10, 20, 1)"}},
    {PosterId::NextMouseDown, {"on_next_mouse_down(10, 20, 1)"}},
    {PosterId::NextMouseDownTo, {"on_next_mouse_down(T, 10, 20, 1)"}},
    {PosterId::MouseDownOutside, {"on_mouse_down_outside(10, 20, 1)"}},
    {PosterId::MouseDownOutsideTo, {"on_mouse_down_outside(T, 10, 20, 1)"}},
    {PosterId::MouseDwell, {"on_mouse_dwell(10, 20, 1)"}},
    {PosterId::MouseDwellTo, {"on_mouse_dwell(T, 10, 20, 1)"}},
    {PosterId::MouseEnter, {"on_mouse_enter(10, 20, 1)"}},
    {PosterId::MouseEnterTo, {"on_mouse_enter(T, 10, 20, 1)"}},
    {PosterId::MouseLeave, {"on_mouse_leave()"}},
    {PosterId::MouseLeaveTo, {"on_mouse_leave(T)"}},
    {PosterId::MouseMove, {"on_mouse_move(10, 20, 1)"}},
    {PosterId::MouseMoveTo, {"on_mouse_move(T, 10, 20, 1)"}},
    {PosterId::MouseUp, {"on_mouse_up(10, 20, 1)"}},
    {PosterId::MouseUpTo, {"on_mouse_up(T, 10, 20, 1)"}},
    {PosterId::MouseWheel, {"on_mouse_wheel(10, 20, 1, 3)"}},
    {PosterId::MouseWheelTo, {"on_mouse_wheel(T, 10, 20, 1, 3)"}},
    {PosterId::MouseHwheel, {"on_mouse_hwheel(10, 20, 1, 3)"}},
    {PosterId::MouseHwheelTo, {"on_mouse_hwheel(T, 10, 20, 1, 3)"}},
    {PosterId::DragEnter, {"on_drag_enter(10, 20, 1)"}},
    {PosterId::DragEnterTo, {"on_drag_enter(T, 10, 20, 1)"}},
    {PosterId::DragMove, {"on_drag_move(10, 20, 1)"}},
    {PosterId::DragMoveTo, {"on_drag_move(T, 10, 20, 1)"}},
    {PosterId::DragLeaveTo, {"on_drag_leave(T)"}},
    {PosterId::DragComplete, {"on_drag_complete(10, 20, 1)"}},
    {PosterId::DragCompleteTo, {"on_drag_complete(T, 10, 20, 1)"}},
    {PosterId::Drop, {"on_drop(10, 20, \"fmt\", \"txt\")"}},
    {PosterId::DropTo, {"on_drop(T, 10, 20, \"fmt\", \"txt\")"}},
    {PosterId::PenDoubleTap, {"on_pen_double_tap(10, 20)"}},
    {PosterId::PenDown, {"on_pen_down(10, 20, 0.5)"}},
    {PosterId::PenDwell, {"on_pen_dwell(10, 20)"}},
    {PosterId::PenGesture, {"on_pen_gesture(10, 20, 9)"}},
    {PosterId::PenMove, {"on_pen_move(10, 20, 0.5)"}},
    {PosterId::PenOver, {"on_pen_over(10, 20)"}},
    {PosterId::PenTap, {"on_pen_tap(10, 20)"}},
    {PosterId::PenUp, {"on_pen_up(10, 20)"}},
    {PosterId::RawMouseDown, {"on_raw_mouse_down(10, 20, 1, 7)"}},
    {PosterId::RawMouseMove, {"on_raw_mouse_move(10, 20, 1, 7)"}},
    {PosterId::RawMouseUp, {"on_raw_mouse_up(10, 20, 1, 7)"}},
    {PosterId::RawMouseWheel, {"on_raw_mouse_wheel(10, 20, 1, 7, 3)"}},
    {PosterId::TouchDown, {"on_touch_down(10, 20, 30, 40, 5)"}},
    {PosterId::TouchDownTo, {"on_touch_down(T, 10, 20, 30, 40, 5)"}},
    {PosterId::TouchMove, {"on_touch_move(10, 20, 30, 40, 5)"}},
    {PosterId::TouchMoveTo, {"on_touch_move(T, 10, 20, 30, 40, 5)"}},
    {PosterId::TouchUp, {"on_touch_up(10, 20, 30, 40, 5)"}},
    {PosterId::TouchUpTo, {"on_touch_up(T, 10, 20, 30, 40, 5)"}},
    {PosterId::TouchGesture, {"on_touch_gesture(10, 20, 30, 40, 5)"}},
    {PosterId::TouchGestureTo, {"on_touch_gesture(T, 10, 20, 30, 40, 5)"}},
    {PosterId::Move, {"on_move(T)"}},
    {PosterId::Resize, {"on_resize(T)"}},
    {PosterId::Activate, {"on_activate(T)"}},
    {PosterId::Deactivate, {"on_deactivate(T)"}},
    {PosterId::Tick, {"on_tick()"}},
    {PosterId::Timer, {"on_timer(T)"}},
    {PosterId::Unload, {"on_unload()"}},
    {PosterId::Error, {"on_error(T, \"txt\")"}},
    {PosterId::FatalError, {"on_fatal_error(T, \"txt\")"}},
    {PosterId::TitleChange, {"on_title_change(T, \"txt\")"}},
    {PosterId::UrlChange, {"on_url_change(T, \"txt\")"}},
    {PosterId::ExternalUrlOpen, {"on_external_url_open(T, \"txt\")"}},
    {PosterId::StateChange, {"on_state_change(T)"}},
    {PosterId::Secure, {"on_secure(T)"}},
    {PosterId::Unsecure, {"on_unsecure(T)"}},
    {PosterId::Scroll, {"on_scroll(T)"}},
    {PosterId::StatusChange, {"on_status_change(T, \"txt\")"}},
    {PosterId::Hello, {"on_hello(T)"}},
    {PosterId::Goodbye, {"on_goodbye(T)"}},
    {PosterId::Ping, {"on_ping(T)"}},
    {PosterId::Receive, {"on_receive(T, \"txt\")"}},
    {PosterId::DesktopConnect, {"on_desktop_connect()"}},
    {PosterId::DesktopDisconnect, {"on_desktop_disconnect()"}},
    {PosterId::SessionLock, {"on_session_lock()"}},
    {PosterId::SessionUnlock, {"on_session_unlock()"}},
    {PosterId::WebRequest, {"on_web_request(T, R)"}},
};

TEST_F(PosterTest, EveryPosterInOrderReachesItsHandlerWithItsArguments) {
  NoFocusNatives natives;
  focus.setFocus(&focusObject, natives, posters);
  drain();
  const PosterArguments arguments{.x = 10, .y = 20, .buttons = 1, .delta = 3, .device = 7, .width = 30,
                                  .height = 40, .id = 5, .gesture = 9, .key = 65, .modifiers = 2, .done = 50,
                                  .total = 100, .pressure = 0.5f, .format = "fmt", .text = "txt",
                                  .request = &request};
  ASSERT_EQ(std::size(kPosterCases), kPosterCount);
  for (size_t i = 0; i < kPosterCount; ++i) {
    const PosterCase& c = kPosterCases[i];
    ASSERT_EQ(static_cast<size_t>(c.id), i) << "cases follow the operation order";
    EXPECT_TRUE(posters.post(c.id, &target, arguments));
    EXPECT_EQ(drain(), c.calls) << posterRow(c.id).operation;
  }
}

// A class with the layer's 101 named posters, generated the layer's way.
class NamedPosters {
public:
  explicit NamedPosters(EventPosters& posters) : posters_(posters) {}
  virtual ~NamedPosters() = default;
#define QUARIX_TEST_DECLARE(Name, handler, shape) virtual QUARIX_POSTER_DECLARATION(Name, shape)
  QUARIX_EVENT_POSTERS(QUARIX_TEST_DECLARE)
#undef QUARIX_TEST_DECLARE

private:
  EventPosters& posters_;
};
#define QUARIX_TEST_DEFINE(Name, handler, shape) QUARIX_POSTER_DEFINITION(NamedPosters, posters_, Name, shape)
QUARIX_EVENT_POSTERS(QUARIX_TEST_DEFINE)
#undef QUARIX_TEST_DEFINE

TEST_F(PosterTest, GeneratedNamedPostersForwardTheirArguments) {
  NamedPosters named(posters);
  named.postMouseWheelTo(&target, 1, 2, 3, 4);
  named.postRawMouseWheel(1, 2, 3, 9, 4);
  named.postDropTo(&target, 5, 6, "f", "t");
  named.postPenDown(7, 8, 0.5f);
  named.postProgress(&target, 1, 2);
  named.postWebRequest(&target, &request);
  named.postError(&target, "%d%s", 4, "x");
  named.postSessionLock();
  EXPECT_EQ(drain(), (std::vector<std::string>{"on_mouse_wheel(T, 1, 2, 3, 4)", "on_raw_mouse_wheel(1, 2, 3, 9, 4)",
                                                "on_drop(T, 5, 6, \"f\", \"t\")", "on_pen_down(7, 8, 0.5)",
                                                "on_progress(T, 1, 2)", "on_web_request(T, R)",
                                                "on_error(T, \"4x\")", "on_session_lock()"}));
}

TEST_F(PosterTest, OperationNamesFollowTheLayerOrder) {
  EXPECT_STREQ(kPosterTable[0].operation, "postCollisionEnd");
  EXPECT_STREQ(kPosterTable[40].operation, "postMouseUp");
  EXPECT_STREQ(kPosterTable[100].operation, "postWebRequest");
}

TEST_F(PosterTest, KeyWithoutFocusGoesToTheLayerOnly) {
  posters.post(PosterId::KeyPress, nullptr, {.key = 32, .modifiers = 1});
  EXPECT_EQ(drain(), std::vector<std::string>{"on_key_press(32, 1)"});
}

TEST_F(PosterTest, LayerPostersIgnoreATarget) {
  posters.post(PosterId::Quit, &target);
  posters.post(PosterId::MouseLeave, &target);
  EXPECT_EQ(drain(), (std::vector<std::string>{"on_quit()", "on_mouse_leave()"}));
}

TEST_F(PosterTest, FormattedPostersFormatAndCutAtTheBuffer) {
  posters.postError(&target, "code %d: %s", 404, "not found");
  posters.postFatalError(nullptr, "%s", "boom");
  EXPECT_EQ(drain(), (std::vector<std::string>{"on_error(T, \"code 404: not found\")", "on_fatal_error(\"boom\")"}));

  const std::string longText(10000, 'x');
  posters.postError(nullptr, "%s", longText.c_str());
  RecordingInvoker invoker;
  size_t length = 0;
  invoker.onCall = [&](const char*, std::span<const HandlerArgument> arguments) {
    length = std::string(arguments[0].text).size();
  };
  queue->dispatchEvents(invoker);
  EXPECT_EQ(length, kFormattedEventTextSize - 1);
}

TEST_F(PosterTest, HubMessagesBecomeReceiveEventsOfTheLayer) {
  posters.onMessage("ping from another instance");
  EXPECT_EQ(drain(), std::vector<std::string>{"on_receive(\"ping from another instance\")"});
}

}  // namespace
}  // namespace quarix
