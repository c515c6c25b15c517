// Timers and tweens of a loaded layer, driven turn by turn: compiled timer
// objects and timed assignments on the layer's own clock, pauses, and what
// the tweens keep alive.

#include <atomic>
#include <cstring>
#include <string>

#include <gc/gc.h>
#include <gtest/gtest.h>

#include "script/name_table.h"
#include "host/frame_pump.h"
#include "host/record_members.h"
#include "objects/core/rt_gc.h"
#include "objects/time/tween.h"

namespace quarix {
namespace {

// Turns of 50 ms; the first turn's reading is the clock's origin (0 ms).
TEST(LayerTimers, OneShotAndPeriodicTimersFireOnLayerTimeAndHoldWhilePaused) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("INSTANCE timer_oneshot once\nEND\nINSTANCE timer_periodic periodic\nEND\n"
                        "METHOD on_timer(timer_oneshot t)\nPRINTLN \"once \", ticks()\nEND\n"
                        "METHOD on_timer(timer_periodic t)\nPRINTLN \"periodic \", ticks()\nEND\n"
                        "METHOD on_load()\nonce.interval = 100\nonce.start()\n"
                        "periodic.interval = 100\nperiodic.start()\nEND\n"
                        "METHOD on_key_up(INT key, INT modifiers)\nperiodic.remove()\nEND\n"))
      << pump.printed();
  pump.start();
  for (int i = 0; i < 6; ++i) pump.turn(50);  // 0 .. 250 ms
  // Due at 100 ms: fired after that turn's drain, delivered in the next.
  EXPECT_EQ(pump.printed(), "once 150\nperiodic 150\nperiodic 250\n");

  pump.layer().pause();
  for (int i = 0; i < 5; ++i) pump.turn(50);
  EXPECT_EQ(pump.layer().timeMilliseconds(), 250u);
  EXPECT_EQ(pump.printed(), "") << "a paused layer fires no timers";
  pump.layer().resume();
  pump.turn(50);
  EXPECT_EQ(pump.layer().timeMilliseconds(), 300u) << "the paused span is left out, not added on resuming";
  pump.turn(50);
  EXPECT_EQ(pump.printed(), "periodic 350\n");

  // A timer taken out of the tree stops and leaves the list.
  pump.layer().postKeyUp(0, 0);
  for (int i = 0; i < 6; ++i) pump.turn(50);
  EXPECT_EQ(pump.printed(), "");
  EXPECT_EQ(pump.layer().timers().size(), 0u);
}

// Each turn posts on_tick, whose handler prints the layer time and x after
// the turn's tween update; keys start the timed assignments.
constexpr const char* kTweenFixture =
    "REAL64 x = 0\n"
    "METHOD on_key_down(INT key, INT modifiers)\n"
    "IF key == 1\nx = 100 IN 1000 TWEEN uniform\nEND IF\n"
    "IF key == 2\nx = 250 IN 2000 TWEEN uniform\nEND IF\n"
    "IF key == 3\nx = 50 IN 500 TWEEN uniform\nEND IF\n"
    "IF key == 4\nx = {10, 20} IN {500, 500} TWEEN uniform\nEND IF\n"
    "IF key == 5\nx = 7 IN 0\nEND IF\n"
    "END\n"
    "METHOD on_tick()\nPRINTLN ticks(), \" \", x\nEND\n";

class LayerTweens : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pump.load(kTweenFixture)) << pump.printed();
    pump.start();
  }
  // Posts the key (0: none) and a tick, then runs a turn of 250 ms.
  void turn(int32_t key = 0, double milliseconds = 250) {
    if (key != 0) pump.layer().postKeyDown(key, 0);
    pump.layer().postTick();
    pump.turn(milliseconds);
  }
  test::FramePump pump;
};

TEST_F(LayerTweens, ALaterTweenChainsAndAnEarlierEndingOneSupersedes) {
  turn(1);  // at 0: 0 to 100 over 0 .. 1000
  turn();
  turn(2);  // at 500: ends later, so it waits for the first and starts from 100
  turn();
  turn();
  turn();
  turn(3);  // at 1500: ends before the running one, which is dropped at once
  turn();
  turn();
  turn();
  EXPECT_EQ(pump.printed(),
            "0 0\n250 0\n500 50\n750 75\n1000 100\n1250 125\n1500 150\n1750 150\n2000 50\n2250 50\n");
  EXPECT_EQ(pump.layer().tweens().size(), 0u);
}

TEST_F(LayerTweens, ElementsAfterTheFirstStartInTheFutureAndZeroLengthOnesCompleteAtOnce) {
  turn(4);  // at 0: 10 over 0 .. 500, then 20 over 500 .. 1000
  turn();
  turn();
  turn();
  turn();
  turn(5);     // at 1250: a tween of no length, starting now
  turn(0, 0);  // still 1250: its progress would be 0 / 0
  EXPECT_EQ(pump.printed(), "0 0\n250 0\n500 10\n750 15\n1000 20\n1250 20\n1250 7\n");
  EXPECT_EQ(pump.layer().tweens().size(), 0u);
}

TEST_F(LayerTweens, NothingMovesWhileTheLayerIsPaused) {
  turn(1);
  turn();
  turn();  // 500: 50
  pump.layer().pause();
  for (int i = 0; i < 4; ++i) pump.turn(250);
  pump.layer().resume();
  turn();
  EXPECT_EQ(pump.printed(), "0 0\n250 0\n500 50\n750 75\n");
}

TEST(LayerTweenAngles, AnAngleTurnsTheShorterWay) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("ANGLE32 a = 350\nMETHOD on_key_down(INT key, INT modifiers)\na = 10 IN 400 TWEEN uniform\nEND\n"
                        "METHOD on_tick()\nPRINTLN a\nEND\n"))
      << pump.printed();
  pump.start();
  for (int32_t turn = 0; turn < 5; ++turn) {
    if (turn == 0) pump.layer().postKeyDown(1, 0);
    pump.layer().postTick();
    pump.turn(100);
  }
  EXPECT_EQ(pump.printed(), "350\n350\n0\n5\n10\n");
}

TEST(LayerTweenObjects, DeletingAnObjectStopsOnlyTheTweensOfItsMembers) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("DEFINE visobj_2d Btn\nPROPERTY INT value = 0\nEND\n"
                        "INSTANCE Btn a\nEND\nINSTANCE Btn b\nEND\n"
                        // DELETE clears b; the block stays while `kept` refers to it
                        "Btn kept = b\n"
                        "METHOD on_key_down(INT key, INT modifiers)\n"
                        "IF key == 1\na.value = 100 IN 1000 TWEEN uniform\nb.value = 100 IN 1000 TWEEN uniform\nEND IF\n"
                        "IF key == 2\nDELETE b\nEND IF\nEND\n"
                        "METHOD on_tick()\nPRINTLN a.value, \" \", kept.value\nEND\n"))
      << pump.printed();
  pump.start();
  for (int32_t key : {1, 0, 0, 2, 0, 0}) {
    if (key != 0) pump.layer().postKeyDown(key, 0);
    pump.layer().postTick();
    pump.turn(250);
  }
  EXPECT_EQ(pump.printed(), "0 0\n0 0\n50 50\n75 75\n100 75\n100 75\n");
}

// ---- what a tween keeps alive ------------------------------------------------

std::atomic<int> finalisedAnimated{0};

// A record of the fixture's class that nothing refers to, with a tween on
// its value member in the layer's list.
__attribute__((noinline)) void tweenAnUnreferencedRecord(test::FramePump& pump) {
  Layer& layer = pump.layer();
  const TypeDescriptor* btn = layer.findClass("btn");
  auto* record = reinterpret_cast<ScriptObject*>(gcMallocNative(static_cast<int32_t>(layer.typeSize(btn->code))));
  record->layer = &layer;
  record->type = btn->code;
  record->nameRef = internName("animated");
  gcRegisterFinalizer(record, [](void*, void*) { ++finalisedAnimated; });
  TweenRecord* tween = newTweenRecord();
  tween->easing = 1;
  tween->type = kTypeInt32;
  tween->start = layer.timeMilliseconds();
  tween->end = tween->start + 1000;
  tween->target = typedMemberAddress(layer, record, btn->code, "value", kTypeInt32);
  tween->from = tween->to = 100;
  layer.tweens().add(tween);
  for (int i = 0; i < 64; ++i) gcMallocNative(64);  // unreferenced: the collector must find these
}

__attribute__((noinline)) void clobberStack() {
  volatile char scratch[16384];
  std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
}

TEST(LayerTweenObjects, AnObjectHeldOnlyByItsTweenOutlivesACollection) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("DEFINE visobj_2d Btn\nPROPERTY INT value = 0\nEND\n")) << pump.printed();
  pump.start();
  pump.turn(100);
  const int64_t finalisedBefore = gcStatistics().objectsFinalized;
  tweenAnUnreferencedRecord(pump);
  clobberStack();
  GC_gcollect();
  pump.turn(500);
  EXPECT_GT(gcStatistics().objectsFinalized, finalisedBefore) << "nothing was collected: the test proves nothing";
  EXPECT_EQ(finalisedAnimated.load(), 0) << "the animated object was collected mid-tween";
  ASSERT_EQ(pump.layer().tweens().size(), 1u);
  const auto* value = static_cast<const int32_t*>(pump.layer().tweens().at(0)->target);
  pump.turn(400);
  EXPECT_EQ(*value, 90) << "the tween still writes into a live object";
}

}  // namespace
}  // namespace quarix
