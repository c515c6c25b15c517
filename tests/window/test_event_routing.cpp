// The routing patterns over layers whose objects and handlers are given.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/service_registry.h"
#include "window/event_routing.h"
#include "window/null/null_window_manager.h"
#include "window/routed_window_manager.h"

namespace quarix {
namespace {

// Calls the window's event methods and checks the exact order in which handlers are reached across
// two fake root layers. The fixture installs a host that lists the layers; the routing asks each
// one for its hits, handlers and capture object, then posts through the layer, which here appends
// the handler and receiver to one log shared by both. Objects cover a range of x only, both ends
// included, so the y passed by a test has no effect on what is hit.
struct Object {
  std::string name;
  int32_t left, right;  // covers x in [left, right]
  std::set<std::string> handlers;
};

// Answers the routing's questions from plain fields. Both hover lists are returned by reference,
// so the routing changes them in place and a test can read afterwards which objects count as
// entered. The objects are raw pointers to locals of the test and must stay alive through its
// window calls.
class FakeLayer : public RoutingLayer {
public:
  std::string name;
  bool live = true;
  std::vector<Object*> objects;  // drawing order
  Object* capture = nullptr;
  HoverList hover;
  HoverList dragHover;
  std::vector<std::string>* log = nullptr;

  bool isLive() override { return live; }
  // Hits keep the drawing order, so the topmost object comes last: at x = 50 with lower and upper
  // both covering 0 to 100, the result is lower, upper.
  std::vector<void*> hitTest(int32_t x, int32_t) override {
    std::vector<void*> hits;
    for (Object* object : objects) {
      if (x >= object->left && x <= object->right) hits.push_back(object);
    }
    return hits;
  }
  // The cast back from void* holds because hitTest and captureObject hand out nothing but Object
  // pointers.
  bool hasHandler(void* object, RoutedEvent event) override {
    return static_cast<Object*>(object)->handlers.count(routedEventHandler(event)) != 0;
  }
  // A null object means the event is for the layer itself, and the layer's name is logged in its
  // place, as in "on_mouse_click L1".
  void post(void* object, RoutedEvent event, const RoutedArguments&) override {
    log->push_back(std::string(routedEventHandler(event)) + " " +
                   (object ? static_cast<Object*>(object)->name : name));
  }
  void* captureObject() override { return capture; }
  HoverList& hoverList() override { return hover; }
  HoverList& dragHoverList() override { return dragHover; }
};

// Visits the layers in vector order, whether live or not, so leaving out inactive ones is up to
// the routing. The remaining callbacks do nothing or give fixed answers, as the tests look only at
// what is posted.
class FakeHost : public RoutingHost {
public:
  std::vector<FakeLayer*> layers;
  void forEachRootLayer(const std::function<void(RoutingLayer&)>& visit) override {
    for (FakeLayer* layer : layers) visit(*layer);
  }
  void windowSizeChanged(int32_t, int32_t) override {}
  void windowStateChanged(int32_t) override {}
  void cursorPositionChanged(int32_t, int32_t) override {}
  void pointerMapping(float&, float&, float&, float&, float&, float&) override {}
  bool desktopChanged(int32_t, int32_t, int32_t, int32_t) override { return false; }
  bool workAreaChanged(int32_t, int32_t, int32_t, int32_t) override { return false; }
  void compositionFlagChanged(bool) override {}
  bool screenSaverAllowed() override { return true; }
};

class RoutingTest : public testing::Test {
protected:
  // The log pointer must be set before any event is sent, since post writes through it without a
  // check.
  void SetUp() override {
    for (FakeLayer* layer : {&first, &second}) layer->log = &log;
    first.name = "L1";
    second.name = "L2";
    host.layers = {&first, &second};
    services().install<RoutingHost>(&host);
  }
  // The host dies with the fixture, so it is taken out of the registry first.
  void TearDown() override { services().install<RoutingHost>(nullptr); }
  std::vector<std::string> log;
  FakeLayer first, second;
  FakeHost host;
  RoutedWindowManager<NullWindowManager> window{0, 0, 800, 600, 16001};
};

TEST_F(RoutingTest, ClickGoesToTopmostObjectWithHandlerThenLayer) {
  Object lower{"lower", 0, 100, {"on_mouse_click"}};
  // With no handlers of its own, upper lets the click through to lower although it lies on top. L2
  // has no objects, so there only the layer is told.
  Object upper{"upper", 0, 100, {}};
  first.objects = {&lower, &upper};
  window.onMouseClick(50, 0, 1);
  const std::vector<std::string> expected = {"on_mouse_click lower", "on_mouse_click L1", "on_mouse_click L2"};
  EXPECT_EQ(log, expected);
}

TEST_F(RoutingTest, CaptureGetsUpButNotClick) {
  // The pointer at 10 lies far outside 500 to 600, so only the capture can bring the event here.
  // For the button release the object takes the place of L1 in the log; for the click its handler
  // is passed over and L1 is told.
  Object captured{"captured", 500, 600, {"on_mouse_up", "on_mouse_click"}};
  first.objects = {&captured};
  first.capture = &captured;
  window.onMouseUp(10, 0, 0);
  window.onMouseClick(10, 0, 1);
  const std::vector<std::string> expected = {"on_mouse_up captured", "on_mouse_up L2", "on_mouse_click L1",
                                             "on_mouse_click L2"};
  EXPECT_EQ(log, expected);
}

TEST_F(RoutingTest, MovingFromOneObjectToAnother) {
  const std::set<std::string> all = {"on_mouse_move", "on_mouse_enter", "on_mouse_leave"};
  Object a{"A", 0, 10, all};
  Object b{"B", 20, 30, all};
  first.objects = {&a, &b};
  host.layers = {&first};
  window.onMouseMove(5, 0, 0);
  // The first move only serves to put A in the hover list; its own entries would hide the order
  // under test, where B is entered before A is left.
  log.clear();
  window.onMouseMove(25, 0, 0);
  const std::vector<std::string> expected = {"on_mouse_move B", "on_mouse_enter B", "on_mouse_leave A",
                                             "on_mouse_move L1"};
  EXPECT_EQ(log, expected);
}

TEST_F(RoutingTest, OnlyTheUpperOfOverlappingObjectsIsEntered) {
  Object lower{"lower", 0, 100, {"on_mouse_enter", "on_mouse_leave"}};
  Object upper{"upper", 0, 50, {"on_mouse_enter", "on_mouse_leave"}};
  first.objects = {&lower, &upper};
  host.layers = {&first};
  window.onMouseMove(10, 0, 0);
  // At 10 both objects are under the pointer but only upper is entered. At 80 upper ends and lower
  // is now topmost, so lower is entered first and upper left after it.
  window.onMouseMove(80, 0, 0);
  const std::vector<std::string> expected = {"on_mouse_enter upper", "on_mouse_move L1", "on_mouse_enter lower",
                                             "on_mouse_leave upper", "on_mouse_move L1"};
  EXPECT_EQ(log, expected);
  log.clear();
  window.onMouseLeave();
  const std::vector<std::string> left = {"on_mouse_leave lower", "on_mouse_leave L1"};
  EXPECT_EQ(log, left);
  EXPECT_TRUE(first.hover.empty());
}

// A drag keeps enter/leave lists of its own: a pointer hover does not
// count as entered for it, and its leave empties only its list.
TEST_F(RoutingTest, DragEntersAndLeavesObjectsApartFromThePointer) {
  const std::set<std::string> all = {"on_drag_move", "on_drag_enter", "on_drag_leave", "on_mouse_enter",
                                     "on_mouse_leave"};
  Object a{"A", 0, 10, all};
  Object b{"B", 20, 30, all};
  first.objects = {&a, &b};
  second.live = false;
  window.onMouseMove(5, 0, 0);
  log.clear();
  window.onDragEnter(5, 0, 1);
  window.onDragMove(5, 0, 1);
  window.onDragMove(25, 0, 1);
  window.onDragLeave();
  const std::vector<std::string> expected = {
      "on_drag_enter L1",                                                  // the enter: the layer only
      "on_drag_move A",    "on_drag_enter A",  "on_drag_move L1",          // A entered by the drag
      "on_drag_move B",    "on_drag_enter B",  "on_drag_leave A", "on_drag_move L1",
      "on_drag_leave B",   "on_drag_leave L1",
  };
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(first.dragHover.empty());
  // The drag has ended, yet A must still count as entered by the pointer. The size is asserted
  // first so that the index below is valid.
  ASSERT_EQ(first.hover.size(), 1u);
  EXPECT_EQ(first.hover[0], &a);
}

// The drop lands on the topmost object with "on_drop" (then the capture
// object, else the layer), and ends the drag: the next drag over the same
// object enters it again.
TEST_F(RoutingTest, DropGoesToTopmostDropHandlerAndEndsTheDrag) {
  Object lower{"lower", 0, 100, {"on_drop", "on_drag_enter"}};
  Object upper{"upper", 0, 100, {"on_drag_enter"}};
  // Only "on_drop" is listed here, yet the expected log also has "on_drag_move captured": the
  // capture object gets the event without its handlers being asked. For hit objects they do
  // decide, so upper gets no move and L1 does.
  Object captured{"captured", 500, 600, {"on_drop"}};
  first.objects = {&lower, &upper};
  host.layers = {&first, &second};
  second.capture = &captured;
  window.onDragMove(50, 0, 1);
  window.onDrop(50, 0, "Files", "/tmp/a");
  window.onDragMove(50, 0, 1);
  const std::vector<std::string> expected = {
      "on_drag_enter upper", "on_drag_move L1", "on_drag_move captured",  // L2 has no hits
      "on_drop lower",       "on_drop L1",      "on_drop captured",
      "on_drag_enter upper", "on_drag_move L1", "on_drag_move captured",
  };
  EXPECT_EQ(log, expected);
}

TEST_F(RoutingTest, InactiveLayerHearsWindowEventsButNoInput) {
  second.live = false;
  window.onKeyDown(97, 0);
  window.onMouseWheel(1, 1, 0, -120);
  window.onResize(640, 480);
  window.onClose();
  const std::vector<std::string> expected = {"on_key_down L1", "on_mouse_wheel L1", "on_resize L1", "on_resize L2",
                                             "on_quit L1", "on_quit L2"};
  EXPECT_EQ(log, expected);
  // Closing does two things: it posts on_quit to both layers, live or not, and sets this flag.
  EXPECT_TRUE(window.quitRequested);
}

TEST_F(RoutingTest, RestorePostsOneResize) {
  host.layers = {&first};
  window.state = kStateMinimized;
  window.restore();
  // The whole log is compared, so a second on_resize, say one for the state and one for the size,
  // would fail.
  const std::vector<std::string> expected = {"on_resize L1"};
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace quarix
