/*
 * Drives a FrameClock mostly from a ManualFrameTimeSource, whose time moves by set steps, so waits
 * and pauses can be checked against exact numbers. The first read of the clock fixes its origin at
 * 0, and with a frame rate set a tick waits for the next multiple of 1/rate from that origin. The
 * paced tests therefore depend on when the origin is read. The last test runs the same grid on the
 * default source.
 */
#include "support/frame_clock.h"

#include <string>

#include <gtest/gtest.h>

#include "../common/temp_dir.h"
#include "support/log.h"

namespace quarix {
namespace {

constexpr double kMs = 1.0e-3;
// A spin can overrun its grid point by up to one yield step, so the upper bounds below allow for
// this much.
constexpr double kYieldStepSeconds = 0.1 * kMs;  // the manual source's default

class FrameClockTest : public ::testing::Test {
protected:
  // Reads the origin, as the layer's first tick would.
  void startClock() { EXPECT_EQ(clock.now(), 0.0); }
  // A tick after the given milliseconds of work since the last one.
  bool tickAfter(double milliseconds) {
    source.advanceMilliseconds(milliseconds);
    // True while the clock is paused, false when time moved on.
    return clock.tick();
  }

  // Declared before clock: members are built in this order, and clock is constructed from source.
  ManualFrameTimeSource source;
  FrameClock clock{source};
};

TEST_F(FrameClockTest, AFreeRunningClockNeverWaitsAndAdvancesByRealTime) {
  EXPECT_TRUE(clock.isFreeRunning());
  EXPECT_FALSE(clock.tick());
  EXPECT_EQ(clock.frameDelta(), 0.0) << "the first tick reads the origin";
  EXPECT_EQ(clock.layerTime(), 0.0);

  tickAfter(7);
  EXPECT_NEAR(clock.frameDelta(), 7 * kMs, 1e-12);
  tickAfter(40);
  EXPECT_NEAR(clock.frameDelta(), 40 * kMs, 1e-12);
  EXPECT_NEAR(clock.layerTime(), 47 * kMs, 1e-12);
  EXPECT_EQ(clock.layerTimeMilliseconds(), 47u);
  EXPECT_EQ(source.sleptMilliseconds(), 0u);
  EXPECT_EQ(source.yieldCount(), 0u);
}

TEST_F(FrameClockTest, APacedTickWaitsForTheNextGridPointAfterNow) {
  struct Case {
    int rate;
    double arrivalMs;  // since the origin
    double dueMs;
    // Whole milliseconds left, less one, with the rest spun: 11.67 left gives 10, 30 left gives
    // 29, 1.5 left gives 0.
    uint64_t sleepMs;  // the coarse part of the wait
    const char* why;
  };
  const Case cases[] = {
      {60, 1000.0 / 60 + 5, 2000.0 / 60, 10, "5 ms after a grid point: about 11.7 ms to go"},
      {60, 15 + 40, 4000.0 / 60, 10, "a 40 ms frame skips the missed grid points"},
      {60, 0, 1000.0 / 60, 15, "at the origin: the first grid point after it"},
      {60, 2000.0 / 60 - 1.5, 2000.0 / 60, 0, "under 2 ms left: spin only"},
      {25, 50, 80, 29, "another rate, same origin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ManualFrameTimeSource fresh;
    // A new source starts with zero counters and makes the clock take a new origin, so the cases
    // do not affect each other.
    clock.setTimeSource(fresh);
    clock.setFrameRate(c.rate);
    EXPECT_EQ(clock.now(), 0.0);
    fresh.advanceMilliseconds(c.arrivalMs);
    clock.waitForNextFrame();
    const double woke = clock.now();
    EXPECT_GE(woke, c.dueMs * kMs);
    EXPECT_LE(woke, c.dueMs * kMs + kYieldStepSeconds + 1e-9);
    EXPECT_EQ(fresh.sleptMilliseconds(), c.sleepMs);
    EXPECT_GE(fresh.yieldCount(), 1u) << "the spin runs at least once";
  }
}

TEST_F(FrameClockTest, PausingFreezesTheLayerTimeAndLeavesThePauseOut) {
  startClock();
  tickAfter(100);
  ASSERT_NEAR(clock.layerTime(), 100 * kMs, 1e-12);

  clock.pause();
  EXPECT_TRUE(tickAfter(30));
  EXPECT_TRUE(tickAfter(30));
  EXPECT_EQ(clock.frameDelta(), 0.0);
  EXPECT_NEAR(clock.layerTime(), 100 * kMs, 1e-12);
  EXPECT_EQ(clock.layerTimeMilliseconds(), 100u);

  clock.resume();
  // The source has moved 100 + 60 + 20 = 180 ms; less the 60 paused, the layer time is 120. The
  // first delta after resuming is 20, not 80.
  EXPECT_FALSE(tickAfter(20));
  EXPECT_NEAR(clock.layerTime(), 120 * kMs, 1e-12) << "continues from the paused value";
  EXPECT_NEAR(clock.frameDelta(), 20 * kMs, 1e-12);
  EXPECT_NEAR(clock.pausedTotal(), 60 * kMs, 1e-12);
}

TEST_F(FrameClockTest, AFrameRateChangeKeepsTheGridOfTheOrigin) {
  startClock();
  clock.setFrameRate(60);
  tickAfter(3);
  EXPECT_NEAR(clock.now(), 1.0 / 60, kYieldStepSeconds + 1e-9);

  clock.setFrameRate(10);  // grid: 100, 200, ... ms from the origin
  // Arrives near 21.7 ms and waits for 100 ms. A grid restarted at the rate change would give
  // about 116.7 instead.
  tickAfter(5);
  EXPECT_GE(clock.now(), 0.1);
  EXPECT_LE(clock.now(), 0.1 + kYieldStepSeconds + 1e-9);
  // Both wake-ups may be late by a step, hence two steps of tolerance around 83.3 ms.
  EXPECT_NEAR(clock.frameDelta(), 0.1 - 1.0 / 60, 2 * kYieldStepSeconds);

  clock.setFrameRate(0);
  // Drops the yields of the paced ticks, so the count below speaks for the last tick alone.
  source.clearWaitLog();
  tickAfter(1);
  EXPECT_EQ(source.yieldCount(), 0u) << "free-running again";
}

TEST_F(FrameClockTest, ANegativeFrameRateIsLoggedAndRunsFree) {
  test::TempDir dir;
  setLogFilePath(dir.file("log.txt"));
  clock.setFrameRate(-30);
  setLogFilePath("");
  EXPECT_TRUE(clock.isFreeRunning());
  EXPECT_EQ(test::readFile(dir.file("log.txt")),
            "error: FrameClock::setFrameRate: -30 is not a frame rate; the clock runs free.\n");
}

TEST(FrameClockSystemSource, PacesRealFramesOnTheGrid) {
  FrameClock clock;
  clock.setFrameRate(100);
  EXPECT_EQ(clock.now(), 0.0);
  for (int i = 0; i < 5; ++i) clock.tick();
  // Five grid points of 10 ms each, give or take the scheduler.
  EXPECT_GE(clock.layerTime(), 0.05);
  EXPECT_LT(clock.layerTime(), 0.25);
}

}  // namespace
}  // namespace quarix
