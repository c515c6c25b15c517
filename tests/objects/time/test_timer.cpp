// Timer scenarios with an injected layer clock.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "objects/time/timer.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// A stand-in layer: its clock, its object tree and the events it was posted.
class FakeLayer : public TimerHost {
public:
  // Moved by hand in the tests; it is 32 bits wide and wraps like the trigger times compared with
  // it.
  uint32_t now = 0;
  std::set<const TimerRecord*> tree;
  // One entry for each event in posting order, so a timer that fires twice appears twice.
  std::vector<const TimerRecord*> posted;
  TimerList timers;

  uint32_t timeMilliseconds() override { return now; }
  bool isInObjectTree(const TimerRecord* timer) override { return tree.count(timer) != 0; }
  void postTimer(TimerRecord* timer) override { posted.push_back(timer); }
  // One turn of the layer. The list calls back into this object for the clock, the tree check and
  // the posting.
  void pass() { timers.fire(*this); }
  size_t firedSince(size_t mark) const { return posted.size() - mark; }
};

// Maps the untyped layer pointer in a timer's header to its host and list. The casts are valid
// only because make() stores the address of a FakeLayer there.
class FakeLayers : public TimerLayers {
public:
  TimerHost* hostOf(void* layer) override { return static_cast<FakeLayer*>(layer); }
  TimerList* listOf(void* layer) override { return &static_cast<FakeLayer*>(layer)->timers; }
};

class TimerTest : public ::testing::Test {
protected:
  void SetUp() override { services().install<TimerLayers>(&layers); }
  // The registry outlives the fixture, so the pointer to layers has to be taken out before the
  // fixture is destroyed.
  void TearDown() override { services().install<TimerLayers>(nullptr); }

  FakeLayers layers;

  // Builds a timer the way a script object would get one. The layer is set before init runs, so
  // the tests rely on init leaving header.layer in place; the interval is written afterwards, so
  // init cannot overwrite it. With inTree false the timer can be started but is not in the layer's
  // object tree.
  TimerRecord* make(void (*init)(TimerRecord*), uint32_t interval, bool inTree = true) {
    records.emplace_back();
    TimerRecord* timer = &records.back();
    timer->header.layer = &layer;
    init(timer);
    timer->interval = interval;
    if (inTree) layer.tree.insert(timer);
    return timer;
  }

  FakeLayer layer;
  // A deque, because emplace_back leaves earlier elements where they are. The tree set, the timer
  // list and the tests hold plain pointers to these records, which a growing vector would
  // invalidate.
  std::deque<TimerRecord> records;
};

TEST_F(TimerTest, ConstructorsSetTheType) {
  EXPECT_EQ(make(timerInit, 0)->timerType, kTimerPlain);
  EXPECT_EQ(make(timerOneShotInit, 0)->timerType, kTimerOneShot);
  TimerRecord* periodic = make(timerPeriodicInit, 0);
  EXPECT_EQ(periodic->timerType, kTimerPeriodic);
  EXPECT_EQ(periodic->state, kTimerStopped);
}

TEST_F(TimerTest, OneShotFiresOnceAndStops) {
  layer.now = 500;
  TimerRecord* timer = make(timerOneShotInit, 0);
  timerStart(timer);
  // 500 + 0: the trigger time is already reached, and reached counts as due.
  EXPECT_EQ(timer->triggerTime, 500u);
  layer.pass();
  EXPECT_EQ(layer.posted.size(), 1u) << "interval 0 fires at the next pass";
  EXPECT_EQ(timer->state, kTimerStopped);
  EXPECT_FALSE(layer.timers.contains(timer));
  // Later passes must find nothing, since firing took the timer off the list.
  layer.now = 600;
  layer.pass();
  EXPECT_EQ(layer.posted.size(), 1u);
}

// Started at 950 with interval 100, the timer is due at 1050, so the pass at 1049 is 1 ms short.
// The pass at 1400 has missed the periods ending at 1150, 1250 and 1350, yet posts a single event
// and sets the next trigger to 1400 + 100 = 1500.
TEST_F(TimerTest, PeriodicReArmsFromThePassTime) {
  TimerRecord* timer = make(timerPeriodicInit, 100);
  layer.now = 950;
  timerStart(timer);
  layer.now = 1049;
  layer.pass();
  EXPECT_TRUE(layer.posted.empty());
  layer.now = 1050;
  layer.pass();
  EXPECT_EQ(layer.posted.size(), 1u);
  EXPECT_EQ(timer->triggerTime, 1150u);
  layer.now = 1400;  // a late pass does not accumulate
  layer.pass();
  EXPECT_EQ(layer.posted.size(), 2u);
  EXPECT_EQ(timer->triggerTime, 1500u);
  EXPECT_EQ(timer->state, kTimerStarted);
}

// Time comes from the layer clock and not from the number of passes: sixty passes at 90 leave the
// timer 10 ms short of its trigger at 100.
TEST_F(TimerTest, PausedClockHoldsTheTimer) {
  TimerRecord* timer = make(timerPeriodicInit, 100);
  layer.now = 0;
  timerStart(timer);
  layer.now = 90;
  for (int frame = 0; frame < 60; ++frame) layer.pass();  // paused: the layer clock stands still
  EXPECT_TRUE(layer.posted.empty());
  layer.now = 100;
  layer.pass();
  EXPECT_EQ(layer.posted.size(), 1u);
}

TEST_F(TimerTest, IntervalChangeAndRestartRearm) {
  TimerRecord* timer = make(timerPeriodicInit, 100);
  layer.now = 0;
  timerStart(timer);
  layer.now = 40;
  timer->interval = 500;
  // Writing the field alone does not move the trigger time. This call re-arms from the current
  // clock, 40 + 500 = 540, and not from the original start at 0.
  timerOnSetInterval(timer);
  EXPECT_EQ(timer->triggerTime, 540u);
  timerStop(timer);
  EXPECT_FALSE(layer.timers.contains(timer));
  layer.now = 300;
  timerStart(timer);
  EXPECT_EQ(timer->triggerTime, 800u) << "stop then start restarts the full interval";
  timerStart(timer);
  EXPECT_EQ(layer.timers.size(), 1u) << "listed once";
}

// A plain timer neither stops nor re-arms when it fires, so its trigger time of 10 stays in the
// past and each pass posts again until something stops it.
TEST_F(TimerTest, PlainTimerStaysDue) {
  TimerRecord* timer = make(timerInit, 10);
  timerStart(timer);
  layer.now = 10;
  layer.pass();
  layer.pass();
  layer.pass();
  EXPECT_EQ(layer.posted.size(), 3u);
}

// Tree membership is checked in the pass and not at the start: both timers are due at 50, one
// never entered the tree and the other left it after starting. Both lose their place in the list
// without an event.
TEST_F(TimerTest, TimersOutsideTheTreeAreDroppedSilently) {
  TimerRecord* detached = make(timerOneShotInit, 0, false);
  timerStart(detached);
  TimerRecord* removed = make(timerPeriodicInit, 10);
  timerStart(removed);
  layer.tree.erase(removed);
  layer.now = 50;
  layer.pass();
  EXPECT_TRUE(layer.posted.empty());
  EXPECT_EQ(layer.timers.size(), 0u);
  EXPECT_EQ(removed->state, kTimerStarted) << "its state is left as it was";
}

// 0xFFFFFF00 + 0x200 wraps to 0x100. A plain now >= trigger would hold at once, while the
// difference taken as a signed 32-bit number is -512, meaning not yet due. At 0x50 there are still
// 0xB0 ms to go.
TEST_F(TimerTest, TriggerTimesAreWrapSafe) {
  TimerRecord* timer = make(timerOneShotInit, 0x200);
  layer.now = 0xFFFFFF00u;
  timerStart(timer);
  EXPECT_EQ(timer->triggerTime, 0x100u);
  layer.pass();
  EXPECT_TRUE(layer.posted.empty()) << "due after the clock wraps, not before";
  layer.now = 0x50;
  layer.pass();
  EXPECT_TRUE(layer.posted.empty());
  layer.now = 0x100;
  layer.pass();
  EXPECT_EQ(layer.posted.size(), 1u);
}

TEST_F(TimerTest, NullAndLayerlessTimersAreHarmless) {
  timerStart(nullptr);
  timerStop(nullptr);
  timerOnSetInterval(nullptr);
  // Value-initialized, so it has no layer to supply a clock. Starting it still sets the state, and
  // the trigger time is the bare interval, 0 + 5.
  TimerRecord lone{};
  timerOneShotInit(&lone);
  lone.interval = 5;
  timerStart(&lone);
  EXPECT_EQ(lone.state, kTimerStarted);
  EXPECT_EQ(lone.triggerTime, 5u);
}

}  // namespace
}  // namespace quarix
