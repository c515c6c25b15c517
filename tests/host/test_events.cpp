// Event kinds and names, the typed arguments each event class passes to its
// handler, and the mapping of pointer coordinates into a 2-D target.

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/quarix_event.h"
#include "host/test_events_support.h"

namespace quarix {
namespace {

using test::labelledObject;
using test::RecordingInvoker;

// A kind is an index into this table, so inserting, removing or moving a name shifts the kinds
// behind it.
TEST(HandlerNames, FixedTableOfEightyFourDistinctNames) {
  EXPECT_EQ(kHandlerNames.size(), 84u);
  // The set drops duplicates, so an equal size proves that the names differ.
  std::set<std::string> distinct(kHandlerNames.begin(), kHandlerNames.end());
  EXPECT_EQ(distinct.size(), 84u);
  // Pinned positions: both ends and the three kinds no poster creates.
  EXPECT_STREQ(kHandlerNames[0], "on_activate");
  EXPECT_STREQ(kHandlerNames[21], "on_get");
  EXPECT_STREQ(kHandlerNames[45], "on_network_error");
  EXPECT_STREQ(kHandlerNames[66], "on_set");
  EXPECT_STREQ(kHandlerNames[83], "on_web_request");
  // Being a static_assert, this also requires that eventKindOf can be evaluated at compile time.
  static_assert(eventKindOf("on_timer") == 70);
}

TEST(HandlerNames, KindsTravelInTheirEventClass) {
  const std::map<std::string, EventClass> expected = {
      {"on_drag_leave", EventClass::Mouse},      {"on_mouse_leave", EventClass::Mouse},
      {"on_mouse_hwheel", EventClass::Mouse},    {"on_next_mouse_down", EventClass::Mouse},
      {"on_raw_mouse_wheel", EventClass::RawMouse}, {"on_pen_gesture", EventClass::Pen},
      {"on_touch_gesture", EventClass::Touch},   {"on_key_down_sink", EventClass::Keyboard},
      {"on_drop", EventClass::Drop},             {"on_progress", EventClass::Progress},
      {"on_web_request", EventClass::Web},       {"on_receive", EventClass::System},
      {"on_tick", EventClass::System},           {"on_collision_end", EventClass::System},
  };
  // Goes through the kinds and not the rows. Names without a row are skipped, so the table is a
  // sample and does not need an entry for each new kind.
  for (int32_t kind = 0; kind < kEventKindCount; ++kind) {
    const auto row = expected.find(kHandlerNames[kind]);
    if (row == expected.end()) continue;
    EXPECT_EQ(eventClassOf(kind), row->second) << kHandlerNames[kind];
  }
}

TEST(EventDispatch, EachClassPassesTheTypedArgumentsOfItsKind) {
  // The recorder prints an object as its label, which is why T and R stand for these two in the
  // expected calls.
  ScriptObject target = labelledObject('T');
  ScriptObject request = labelledObject('R');
  const ScriptObject* t = &target;
  struct Case {
    const char* why;
    // A factory rather than a finished event, so that each event is created and destroyed within
    // its own turn of the loop.
    std::function<std::unique_ptr<QuarixEvent>()> make;
    const char* call;
  };
  // The constructor arguments are distinct numbers, so the expected text shows which of them were
  // passed and in which order. In the mouse rows, 1 and 2 are the point, 3 the buttons and 4 the
  // delta; a click that prints a 4 has leaked its delta.
  const Case cases[] = {
      {"mouse click: point and buttons, no delta",
       [&] { return std::make_unique<QuarixMouseEvent>(eventKindOf("on_mouse_click"), t, 1, 2, 3, 4); },
       "on_mouse_click(T, 1, 2, 3)"},
      {"wheel adds the delta",
       [&] { return std::make_unique<QuarixMouseEvent>(eventKindOf("on_mouse_wheel"), t, 1, 2, 3, 4); },
       "on_mouse_wheel(T, 1, 2, 3, 4)"},
      {"mouse leave passes only the target",
       [&] { return std::make_unique<QuarixMouseEvent>(eventKindOf("on_mouse_leave"), t, 1, 2, 3, 4); },
       "on_mouse_leave(T)"},
      {"drag leave passes only the target",
       [&] { return std::make_unique<QuarixMouseEvent>(eventKindOf("on_drag_leave"), t, 0, 0, 0, 0); },
       "on_drag_leave(T)"},
      {"raw mouse: device after buttons",
       [&] { return std::make_unique<QuarixRawMouseEvent>(eventKindOf("on_raw_mouse_up"), nullptr, 1, 2, 3, 9, 4); },
       "on_raw_mouse_up(1, 2, 3, 9)"},
      {"raw wheel: device, then delta",
       [&] {
         // The constructor takes the device, 9, before the delta, 4, and the handler receives them
         // in that same order.
         return std::make_unique<QuarixRawMouseEvent>(eventKindOf("on_raw_mouse_wheel"), nullptr, 1, 2, 3, 9, 4);
       },
       "on_raw_mouse_wheel(1, 2, 3, 9, 4)"},
      {"pen down carries the pressure as real32",
       [&] { return std::make_unique<QuarixPenEvent>(eventKindOf("on_pen_down"), nullptr, 1, 2, 0.25f, 7); },
       "on_pen_down(1, 2, 0.25)"},
      {"pen gesture carries the gesture",
       [&] { return std::make_unique<QuarixPenEvent>(eventKindOf("on_pen_gesture"), nullptr, 1, 2, 0.25f, 7); },
       "on_pen_gesture(1, 2, 7)"},
      {"pen tap: the point alone",
       [&] { return std::make_unique<QuarixPenEvent>(eventKindOf("on_pen_tap"), nullptr, 1, 2, 0.25f, 7); },
       "on_pen_tap(1, 2)"},
      {"touch: point, size, id",
       [&] { return std::make_unique<QuarixTouchEvent>(eventKindOf("on_touch_move"), t, 1, 2, 3, 4, 5); },
       "on_touch_move(T, 1, 2, 3, 4, 5)"},
      {"key: key and modifiers",
       [&] {
         // The constructor takes just kind and target; key and modifiers are filled in afterwards
         // and must be set before dispatch.
         auto e = std::make_unique<QuarixKeyboardEvent>(eventKindOf("on_key_up"), t);
         e->key = 13;
         e->modifiers = 4;
         return e;
       },
       "on_key_up(T, 13, 4)"},
      {"text kind passes its text",
       [&] { return std::make_unique<QuarixSystemEvent>(eventKindOf("on_title_change"), t, "Title"); },
       "on_title_change(T, \"Title\")"},
      {"kind without payload ignores a text",
       [&] { return std::make_unique<QuarixSystemEvent>(eventKindOf("on_resize"), t, "ignored"); },
       "on_resize(T)"},
      {"drop: point unmapped, format and text",
       [&] { return std::make_unique<QuarixDropEvent>(eventKindOf("on_drop"), nullptr, 5, 6, "text/plain", "a"); },
       "on_drop(5, 6, \"text/plain\", \"a\")"},
      {"progress: done and total",
       [&] {
         auto e = std::make_unique<QuarixProgressEvent>(eventKindOf("on_progress"), t);
         e->done = 3;
         e->total = 8;
         return e;
       },
       "on_progress(T, 3, 8)"},
      {"web request passes the request object",
       [&] {
         auto e = std::make_unique<QuarixWebEvent>(eventKindOf("on_web_request"), t);
         // The event stores a plain pointer, so request has to outlive it, as it does here by
         // being declared outside the loop.
         e->request = &request;
         return e;
       },
       "on_web_request(T, R)"},
      {"a class carrying a kind not its own passes only the target",
       [&] { return std::make_unique<QuarixMouseEvent>(eventKindOf("on_receive"), t, 1, 2, 3, 4); },
       "on_receive(T)"},
  };
  for (const Case& c : cases) {
    RecordingInvoker invoker;
    // The event is a temporary that dies at the end of this statement. The checks below read
    // strings the recorder made during the call, not the event's own data.
    c.make()->dispatch(invoker);
    // Stops here if nothing was recorded, since the next check indexes calls[0].
    ASSERT_EQ(invoker.calls.size(), 1u) << c.why;
    EXPECT_EQ(invoker.calls[0], c.call) << c.why;
  }
}

TEST(EventDispatch, TextStaysValidForTheWholeCall) {
  QuarixSystemEvent event(eventKindOf("on_receive"), nullptr, "hello");
  RecordingInvoker invoker;
  std::string seen;
  // Copies the text into a std::string while the call is running, because the handler is not
  // entitled to the pointer after the event is gone.
  invoker.onCall = [&](const char*, std::span<const HandlerArgument> arguments) { seen = arguments[0].text; };
  event.dispatch(invoker);
  EXPECT_EQ(seen, "hello");
}

TEST(EventCounts, EveryConstructionAndDestructionIsCounted) {
  // Other tests in the process create events too, so the checks compare differences and not
  // absolute numbers.
  const EventCounts before = eventCounts();
  {
    // The inner scope ends the lives of both events before the counts are read again: live rises
    // by two inside it and is back at its old value after it.
    QuarixSystemEvent a(0, nullptr, "");
    QuarixTouchEvent b(eventKindOf("on_touch_up"), nullptr, 0, 0, 0, 0, 0);
    EXPECT_EQ(eventCounts().live, before.live + 2);
  }
  const EventCounts after = eventCounts();
  EXPECT_EQ(after.allocated, before.allocated + 2);
  EXPECT_EQ(after.freed, before.freed + 2);
  EXPECT_EQ(after.live, before.live);
}

// ---- local space -----------------------------------------------------------

Mat4 identity() {
  Mat4 m{};
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
  // The flag is separate from the elements and has to agree with them, so whoever changes an
  // element must also clear it, as scaleTranslate does.
  m.identity = true;
  return m;
}

// Gives the matrix that takes (x, y) to (sx * x + tx, sy * y + ty). The elements are stored column
// by column, which puts the translation at 12 and 13.
Mat4 scaleTranslate(float sx, float sy, float tx, float ty) {
  Mat4 m = identity();
  m.identity = false;
  m.m[0] = sx;
  m.m[5] = sy;
  m.m[12] = tx;
  m.m[13] = ty;
  return m;
}

// Answers for one 2-D object; any other object is not 2-D.
class FixedSpace : public EventTargetSpace {
public:
  FixedSpace(const ScriptObject* flat, Mat4 view, Mat4 world) : flat_(flat), view_(view), world_(world) {}
  // Compares addresses, so a second object with the same label still counts as not 2-D.
  bool isObject2d(const ScriptObject& target) override { return &target == flat_; }
  // The matrices are members, so the returned pointers hold as long as this space does. The
  // argument is ignored; isObject2d is what tells targets apart.
  const Mat4* viewMatrix(const ScriptObject&) override { return &view_; }
  const Mat4* worldMatrix(const ScriptObject&) override { return &world_; }

private:
  const ScriptObject* flat_;
  Mat4 view_, world_;
};

TEST(LocalSpace, MouseAndPenPointsMapIntoTheTarget) {
  ScriptObject flat = labelledObject('T');
  ScriptObject solid = labelledObject('S');
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* why;
    Mat4 view, world;
    const ScriptObject* target;
    int32_t x, y;
    // Mouse and pen have separate expectations because the pen leaves the view matrix out. The two
    // differ only in the row with a view translation.
    int32_t mouseX, mouseY;  // through view · world
    int32_t penX, penY;      // through world alone
  };
  // World and view lead from local space to the window, so a window point goes through their
  // inverse: (130 - 100, 70 - 50) gives (30, 20). With a view, 25 = 2x + 5 gives the mouse 10,
  // while the pen gets 25 / 2 = 12.5, cut to 12. Truncation turns -10 / 3 into -3, not -4. In the
  // last row 7 / 1e-12 is 7e12, far beyond int32, so the point stays as it was.
  const Case cases[] = {
      {"identity keeps the point", identity(), identity(), &flat, 30, 40, 30, 40, 30, 40},
      {"translation by (100, 50)", identity(), scaleTranslate(1, 1, 100, 50), &flat, 130, 70, 30, 20, 30, 20},
      {"results truncate toward zero", identity(), scaleTranslate(3, 3, 0, 0), &flat, -10, 10, -3, 3, -3, 3},
      {"view applies after world: (25 - 5) / 2, not 25 / 2 - 5", scaleTranslate(1, 1, 5, 0),
       scaleTranslate(2, 2, 0, 0), &flat, 25, 0, 10, 0, 12, 0},
      {"not a 2-D object: window coordinates", identity(), scaleTranslate(1, 1, 100, 50), &solid, 130, 70, 130, 70,
       130, 70},
      {"no target: window coordinates", identity(), scaleTranslate(1, 1, 100, 50), nullptr, 130, 70, 130, 70, 130, 70},
      {"zero scale is singular: window coordinates", identity(), scaleTranslate(0, 1, 0, 0), &flat, 7, 8, 7, 8, 7, 8},
      {"non-finite matrix: window coordinates", identity(), scaleTranslate(nan, 1, 0, 0), &flat, 7, 8, 7, 8, 7, 8},
      {"local point beyond int32: window coordinates", identity(), scaleTranslate(1e-12f, 1e-12f, 0, 0), &flat, 7, 8,
       7, 8, 7, 8},
  };
  for (const Case& c : cases) {
    FixedSpace space(&flat, c.view, c.world);
    // The mapping takes place in the constructor, so x and y can be checked without dispatching
    // the event.
    const QuarixMouseEvent mouse(eventKindOf("on_mouse_move"), c.target, c.x, c.y, 0, 0, &space);
    EXPECT_EQ(mouse.x, c.mouseX) << c.why;
    EXPECT_EQ(mouse.y, c.mouseY) << c.why;
    const QuarixPenEvent pen(eventKindOf("on_pen_move"), c.target, c.x, c.y, 0, 0, &space);
    EXPECT_EQ(pen.x, c.penX) << c.why;
    EXPECT_EQ(pen.y, c.penY) << c.why;
  }
}

TEST(LocalSpace, TouchSizeScalesButDoesNotMove) {
  ScriptObject flat = labelledObject('T');
  FixedSpace space(&flat, identity(), scaleTranslate(2, 2, 10, 20));
  // The size is mapped as a direction: 8 / 2 = 4 and 6 / 2 = 3. Treated as a point it would come
  // out as (8 - 10) / 2 = -1 and (6 - 20) / 2 = -7.
  const QuarixTouchEvent touch(eventKindOf("on_touch_down"), &flat, 30, 60, 8, 6, 4, &space);
  EXPECT_EQ(touch.x, 10);  // (30 - 10) / 2
  EXPECT_EQ(touch.y, 20);  // (60 - 20) / 2
  EXPECT_EQ(touch.width, 4);
  EXPECT_EQ(touch.height, 3);
  EXPECT_EQ(touch.id, 4);
}

TEST(LocalSpace, DropPointsStayInWindowCoordinates) {
  ScriptObject flat = labelledObject('T');
  // The target is 2-D, but the constructor is given no space to look up its matrices, so the point
  // passes through unchanged.
  const QuarixDropEvent drop(eventKindOf("on_drop"), &flat, 30, 60, "f", "t");
  EXPECT_EQ(drop.x, 30);
  EXPECT_EQ(drop.y, 60);
}

TEST(LocalSpace, MapsDirectionsWithoutTranslation) {
  const Mat4 world = scaleTranslate(4, 2, 100, 100);
  // A null view means the world matrix alone. The last argument selects a direction: the point
  // gives (108 - 100) / 4 = 2 and (104 - 100) / 2 = 2, the direction 8 / 4 = 2 and 4 / 2 = 2.
  const LocalPoint point = mapToLocalSpace(nullptr, world, 108, 104, false);
  const LocalPoint direction = mapToLocalSpace(nullptr, world, 8, 4, true);
  EXPECT_TRUE(point.valid);
  EXPECT_EQ(point.x, 2);
  EXPECT_EQ(point.y, 2);
  EXPECT_TRUE(direction.valid);
  EXPECT_EQ(direction.x, 2);
  EXPECT_EQ(direction.y, 2);
  // One zero scale is enough to leave the matrix without an inverse. The caller learns this from
  // valid, so x and y must not be used before checking it.
  EXPECT_FALSE(mapToLocalSpace(nullptr, scaleTranslate(1, 0, 0, 0), 1, 1, false).valid);

  Vec2 exact{};
  // (101 - 100) / 4 is 0.25 and (101 - 100) / 2 is 0.5; mapToLocalSpace would cut both to 0.
  // Success is the return value here, and the point comes back through the last argument.
  EXPECT_TRUE(mapToLocalSpaceExact(nullptr, world, 101, 101, false, exact));
  EXPECT_FLOAT_EQ(exact.x, 0.25f) << "not truncated";
  EXPECT_FLOAT_EQ(exact.y, 0.5f);
  EXPECT_FALSE(mapToLocalSpaceExact(nullptr, scaleTranslate(0, 0, 0, 0), 1, 1, false, exact)) << "singular: a miss";
}

}  // namespace
}  // namespace quarix
