// Every poster of the layer, in operation order: the handler call it leads
// to, with the target and the typed arguments it must pass.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/event_posters.h"
#include "host/focus_capture.h"
#include "host/poster_cases.h"
#include "host/test_events_support.h"
#include "support/memory.h"

namespace quarix {
namespace {

using test::kPosterCases;
using test::labelledObject;
using test::PosterCase;
using test::RecordingInvoker;

// Posts events through EventPosters into an EventQueue and compares the handler calls that come
// out, written as text by RecordingInvoker. A posted event waits in the queue until dispatchEvents
// runs, so the tests post first and then drain. One test walks the table of expected calls,
// another sends the same kinds of event through macro-generated methods, and the rest cover
// targets, formatting and hub messages. The empty natives let the focus be set with nothing but
// the queued events to observe.
class NoFocusNatives : public FocusNatives {
public:
  void callClearFocus(const ScriptObject&) override {}
  void callSetFocus(const ScriptObject&) override {}
};

class PosterTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }

  // Uses a fresh invoker each time, so the result holds just the calls delivered by this dispatch;
  // calling it and ignoring the result discards what setup posted.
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
  // Built from the queue and the focus above, so it must stay declared after them: members are
  // constructed in declaration order.
  EventPosters posters{*queue, focus, nullptr};
};

TEST_F(PosterTest, EveryPosterInOrderReachesItsHandlerWithItsArguments) {
  NoFocusNatives natives;
  // With a focus object set, key events have an object to go to; the drain below drops the events
  // that the focus change itself posted.
  focus.setFocus(&focusObject, natives, posters);
  drain();
  // One set of arguments serves all posters. The numbers differ from each other, so two swapped
  // arguments show up in the recorded text.
  const PosterArguments arguments{.x = 10, .y = 20, .buttons = 1, .delta = 3, .device = 7, .width = 30,
                                  .height = 40, .id = 5, .gesture = 9, .key = 65, .modifiers = 2, .done = 50,
                                  .total = 100, .pressure = 0.5f, .format = "fmt", .text = "txt",
                                  .request = &request};
  // Fatal on mismatch, because the loop indexes kPosterCases up to kPosterCount and would read
  // past a shorter table.
  ASSERT_EQ(std::size(kPosterCases), kPosterCount);
  for (size_t i = 0; i < kPosterCount; ++i) {
    const PosterCase& c = kPosterCases[i];
    ASSERT_EQ(static_cast<size_t>(c.id), i) << "cases follow the operation order";
    EXPECT_TRUE(posters.post(c.id, &target, arguments));
    // Draining inside the loop ties the calls to this one poster. The whole list is compared, so
    // an extra call fails as well as a missing one.
    EXPECT_EQ(drain(), c.calls) << posterRow(c.id).operation;
  }
}

// A class with the layer's 102 named posters, generated the layer's way.
class NamedPosters {
public:
  // Keeps a reference, so the EventPosters must outlive this object.
  explicit NamedPosters(EventPosters& posters) : posters_(posters) {}
  virtual ~NamedPosters() = default;
#define QUARIX_TEST_DECLARE(Name, handler, shape) virtual QUARIX_POSTER_DECLARATION(Name, shape)
  QUARIX_EVENT_POSTERS(QUARIX_TEST_DECLARE)
#undef QUARIX_TEST_DECLARE

private:
  EventPosters& posters_;
};
// The list is expanded a second time, now outside the class, to define the methods declared above;
// posters_ names the member they forward to.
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
  // A printf-style call: 4 and "x" through "%d%s" arrive as the single text "4x".
  named.postError(&target, "%d%s", 4, "x");
  named.postSessionLock();
  EXPECT_EQ(drain(), (std::vector<std::string>{"on_mouse_wheel(T, 1, 2, 3, 4)", "on_raw_mouse_wheel(1, 2, 3, 9, 4)",
                                                "on_drop(T, 5, 6, \"f\", \"t\")", "on_pen_down(7, 8, 0.5)",
                                                "on_progress(T, 1, 2)", "on_web_request(T, R)",
                                                "on_error(T, \"4x\")", "on_session_lock()"}));
}

TEST_F(PosterTest, OperationNamesFollowTheLayerOrder) {
  // Spot checks at the first, a middle and the last index catch an entry inserted, dropped or
  // moved between them.
  EXPECT_STREQ(kPosterTable[0].operation, "postCollisionEnd");
  EXPECT_STREQ(kPosterTable[40].operation, "postMouseUp");
  EXPECT_STREQ(kPosterTable[kPosterCount - 1].operation, "postWebRequest");
}

TEST_F(PosterTest, KeyWithoutFocusGoesToTheLayerOnly) {
  // No focus is set in this test, so a single call without an object is expected.
  posters.post(PosterId::KeyPress, nullptr, {.key = 32, .modifiers = 1});
  EXPECT_EQ(drain(), std::vector<std::string>{"on_key_press(32, 1)"});
}

TEST_F(PosterTest, LayerPostersIgnoreATarget) {
  // The target is passed on purpose: the recorded call must have an empty argument list.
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
  // Measures the text while the handler call is running. With a null target the text is the first
  // argument, hence index 0.
  invoker.onCall = [&](const char*, std::span<const HandlerArgument> arguments) {
    length = std::string(arguments[0].text).size();
  };
  queue->dispatchEvents(invoker);
  // One byte of the buffer goes to the terminating zero, so the 10000 characters are cut to the
  // size minus one.
  EXPECT_EQ(length, kFormattedEventTextSize - 1);
}

TEST_F(PosterTest, HubMessagesBecomeReceiveEventsOfTheLayer) {
  // The message is queued like any other event and shows up at the next drain.
  posters.onMessage("ping from another instance");
  EXPECT_EQ(drain(), std::vector<std::string>{"on_receive(\"ping from another instance\")"});
}

}  // namespace
}  // namespace quarix
