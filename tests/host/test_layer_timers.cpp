// A layer's per-turn services driven without a window: a frame pump ticks
// the frame clock from a manual time source, then updates the tweens,
// drains the event queue and fires the timers, in the main loop's order.

#include <new>
#include <string>
#include <vector>

#include <gc/gc.h>
#include <gtest/gtest.h>

#include "script/type_code.h"
#include "host/event_posters.h"
#include "host/focus_capture.h"
#include "host/object_tree.h"
#include "host/test_events_support.h"
#include "objects/time/timer.h"
#include "objects/time/tween.h"
#include "support/frame_clock.h"
#include "support/memory.h"

namespace quarix {
namespace {

using test::RecordingInvoker;

// The layer members a turn touches, kept where the collector scans them.
struct PumpLayer : TimerHost {
  PumpLayer() { clock.setFrameRate(0); }  // free-running: the test moves time itself

  uint32_t timeMilliseconds() override { return clock.layerTimeMilliseconds(); }
  bool isInObjectTree(const TimerRecord* timer) override { return tree.contains(&timer->header); }
  void postTimer(TimerRecord* timer) override { posters.post(PosterId::Timer, &timer->header); }

  ManualFrameTimeSource source;
  FrameClock clock{source};
  ObjectTree tree;
  EventQueue queue;
  FocusCapture focus;
  EventPosters posters{queue, focus, nullptr};
  TweenList tweens;
  TimerList timers;
};

class FramePump : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }

  // One main-loop turn after the given milliseconds of real time.
  void turn(double milliseconds) {
    layer->source.advanceMilliseconds(milliseconds);
    if (layer->clock.tick()) return;  // a paused layer is skipped
    layer->tweens.update(layer->timeMilliseconds());
    layer->queue.dispatchEvents(invoker);
    layer->timers.fire(*layer);
  }

  // A started TIMER object in the tree, as the start native leaves it.
  TimerRecord* startTimer(int32_t type, uint32_t interval, char label) {
    auto* timer = new (GC_MALLOC(sizeof(TimerRecord))) TimerRecord{test::labelledObject(label), type, 1, interval, 0};
    layer->tree.setParent(nullptr, &timer->header);
    timer->triggerTime = layer->timeMilliseconds() + interval;
    layer->timers.add(timer);
    return timer;
  }

  size_t timerEvents() {
    size_t count = 0;
    for (const std::string& call : invoker.calls) count += call.rfind("on_timer(", 0) == 0;
    return count;
  }

  test::Scanned<PumpLayer> layer;
  RecordingInvoker invoker;
};

TEST_F(FramePump, LayerTimeIsTruncatedMillisecondsAndStandsStillWhilePaused) {
  layer->clock.tick();  // the first reading is the origin
  turn(2999.9);
  EXPECT_EQ(layer->timeMilliseconds(), 2999u);
  layer->clock.pause();
  turn(5000);
  EXPECT_EQ(layer->timeMilliseconds(), 2999u);
  layer->clock.resume();
  turn(1);
  EXPECT_EQ(layer->timeMilliseconds(), 3000u);
}

TEST_F(FramePump, OneShotTimerFiresOnceAndItsEventArrivesNextTurn) {
  layer->clock.tick();
  TimerRecord* timer = startTimer(kTimerOneShot, 100, 'O');
  turn(99);
  turn(1);  // due now: posted after this turn's drain
  EXPECT_EQ(timerEvents(), 0u);
  EXPECT_FALSE(layer->timers.contains(timer));
  EXPECT_EQ(timer->state, 0);
  turn(16);
  EXPECT_EQ(invoker.calls, std::vector<std::string>{"on_timer(O)"});
  turn(500);
  EXPECT_EQ(timerEvents(), 1u);
}

TEST_F(FramePump, PeriodicTimerReArmsFromThePassThatFiredIt) {
  layer->clock.tick();
  turn(950);
  TimerRecord* timer = startTimer(kTimerPeriodic, 100, 'P');
  turn(100);  // layer time 1050: fires
  EXPECT_EQ(timer->triggerTime, 1150u);
  turn(99);
  turn(0);
  EXPECT_EQ(timerEvents(), 1u);
  turn(1);  // 1150: fires again
  turn(0);
  EXPECT_EQ(timerEvents(), 2u);
  turn(350);  // a late pass fires once and re-arms from now
  EXPECT_EQ(timer->triggerTime, 1600u);
}

TEST_F(FramePump, PausedLayersFireNoTimers) {
  layer->clock.tick();
  startTimer(kTimerPeriodic, 100, 'P');
  layer->clock.pause();
  for (int i = 0; i < 10; ++i) turn(100);
  EXPECT_EQ(timerEvents(), 0u);
  layer->clock.resume();
  turn(100);
  turn(0);
  EXPECT_EQ(timerEvents(), 1u);
}

TEST_F(FramePump, ATimerTakenOutOfTheTreeStopsAndLeavesTheList) {
  layer->clock.tick();
  TimerRecord* timer = startTimer(kTimerPeriodic, 10, 'P');
  layer->tree.removeObject(&timer->header);
  turn(50);
  turn(50);
  EXPECT_EQ(timerEvents(), 0u);
  EXPECT_FALSE(layer->timers.contains(timer));
}

TEST_F(FramePump, TweensRunOnLayerTimeAndHoldWhilePaused) {
  layer->clock.tick();
  auto* value = static_cast<double*>(GC_MALLOC(sizeof(double)));
  *value = 0;
  TweenRecord* tween = newTweenRecord();
  tween->easing = 1;  // linear
  tween->type = kTypeReal64;
  tween->start = layer->timeMilliseconds();
  tween->end = tween->start + 1000;
  tween->target = value;
  tween->from = tween->to = 100;
  layer->tweens.add(tween);

  turn(250);
  EXPECT_DOUBLE_EQ(*value, 0) << "the first pass captures where the value stands";
  turn(250);
  EXPECT_DOUBLE_EQ(*value, 50);
  layer->clock.pause();
  turn(2000);
  EXPECT_DOUBLE_EQ(*value, 50);
  layer->clock.resume();
  turn(600);
  EXPECT_DOUBLE_EQ(*value, 100);
  EXPECT_EQ(layer->tweens.size(), 0u);
}

TEST_F(FramePump, EventsPostedByHandlersArriveInTheSameTurn) {
  layer->clock.tick();
  layer->posters.post(PosterId::Tick, nullptr);
  invoker.onCall = [&](const char* name, std::span<const HandlerArgument>) {
    if (std::string(name) == "on_tick") layer->posters.post(PosterId::Unload, nullptr);
  };
  turn(16);
  EXPECT_EQ(invoker.calls, (std::vector<std::string>{"on_tick()", "on_unload()"}));
}

}  // namespace
}  // namespace quarix
