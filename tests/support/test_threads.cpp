/*
 * Checks the worker thread class AThread, the detached threads of startThread, the per-thread slot
 * tables and the clock. The AThread tests derive small workers that record what run() saw; the
 * test starts one, lets it finish or calls stop(), and then reads the record. Events and atomics
 * order the threads, and plain members are read only once the run is over. Tests of refused calls
 * send the log to a temporary file and compare its exact text.
 */
#include "support/threads.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../common/temp_dir.h"
#include "platform/threads.h"
#include "platform/sync_event.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/thread_slots.h"

namespace quarix {
namespace {

using namespace std::chrono_literals;
using platform::kWaitForever;
using platform::SyncEvent;

// Runs a fixed number of steps, each a short shouldStop poll, unless stopped.
class CountingThread : public AThread {
public:
  explicit CountingThread(int steps, const char* name = "counting") : AThread(name), steps_(steps) {}
  // stop() has to be called here, not left to the base class: run() uses members of this class,
  // and they are gone by the time the base destructor starts.
  ~CountingThread() override { stop(); }

  int run() override {
    runs.fetch_add(1);
    // A new thread must find a table already made for it, with nothing in the running slot.
    // Without a table get() returns null as well, so exists() is asked too.
    hadSlotTable = ThreadSlotTable::exists() && ThreadSlotTable::get(runningLayerSlot) == nullptr;
    // Linux limits a thread name to 16 bytes including the closing NUL, so 15 characters at most
    // can be seen here.
    char threadName[16] = {};
    pthread_getname_np(pthread_self(), threadName, sizeof threadName);
    nameSeen = threadName;
    for (int i = 0; i < steps_; ++i) {
      if (shouldStop(1)) {
        stoppedEarly = true;
        // The poll that returned true should have used up the signal, so a second poll without
        // waiting must return false.
        stopWasConsumed = !shouldStop(0);
        return 1;
      }
      completedSteps.fetch_add(1);
    }
    return 0;
  }

  // The counters and flags are atomic because the test may read them while run() is still going.
  std::atomic<int> runs{0};
  std::atomic<int> completedSteps{0};
  std::atomic<bool> stoppedEarly{false};
  std::atomic<bool> stopWasConsumed{false};
  std::atomic<bool> hadSlotTable{false};
  // A plain string, so it may be read only after stop() has returned.
  std::string nameSeen;

private:
  const int steps_;
};

// Gives up after 500 sleeps of 2 ms, about a second, and reports nothing; the caller's next checks
// show whether the run finished.
void waitUntilFinished(const AThread& thread) {
  for (int i = 0; i < 500 && thread.isRunning(); ++i) std::this_thread::sleep_for(2ms);
}

TEST(AThread, RunsInItsOwnNamedThreadWithASlotTable) {
  CountingThread thread(3, "a-rather-long-worker-name");
  EXPECT_EQ(thread.threadId(), -1);
  ASSERT_TRUE(thread.start());
  EXPECT_GT(thread.threadId(), 0);
  EXPECT_NE(thread.threadId(), platform::callingThreadId());
  waitUntilFinished(thread);
  EXPECT_TRUE(thread.stop());
  EXPECT_EQ(thread.threadId(), -1);
  EXPECT_EQ(thread.completedSteps.load(), 3);
  EXPECT_TRUE(thread.hadSlotTable);
  // The 25-character name is cut to its first 15, "a-rather-long-w".
  EXPECT_EQ(thread.nameSeen, std::string("a-rather-long-worker-name").substr(0, 15));
}

// There is no stop() between the rounds: start() itself must cope with a run that has already
// ended. The step count grows from 5 to 10, which shows that the second run was not cut short.
TEST(AThread, AThreadThatEndedOnItsOwnRunsFullyWhenStartedAgain) {
  CountingThread thread(5);
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(thread.start());
    waitUntilFinished(thread);
    EXPECT_EQ(thread.runs.load(), round);
    EXPECT_EQ(thread.completedSteps.load(), 5 * round);
  }
  EXPECT_FALSE(thread.stoppedEarly);
}

// A stop signal that the finished run never consumed must not reach the
// next run.
class GatedThread : public AThread {
public:
  GatedThread() : AThread("gated") {}
  // Stops here for the same reason as CountingThread: run() uses the events and fields below.
  ~GatedThread() override { stop(); }

  int run() override {
    ++runs;
    if (runs == 1) {
      inside.set();
      gate.wait(kWaitForever);  // ignores the stop signal
      return 0;
    }
    // Only the second run polls, and without waiting, so it reports a signal that was already
    // there when it began.
    stoppedAtOnce = shouldStop(0);
    return 0;
  }

  // Not atomic: the test reads runs and stoppedAtOnce only after stop() has waited for the run to
  // end.
  int runs = 0;
  bool stoppedAtOnce = false;
  SyncEvent inside{SyncEvent::Reset::Manual, false};
  SyncEvent gate{SyncEvent::Reset::Manual, false};
};

TEST(AThread, AStopSignalLeftOverFromTheLastRunIsCleared) {
  GatedThread thread;
  ASSERT_TRUE(thread.start());
  // Makes sure the first run has passed its start and is heading for the gate, so that stop()
  // signals a run which never polls.
  thread.inside.wait(kWaitForever);
  // stop() blocks until the run ends, and the run ends only when the gate opens, so another thread
  // has to open it. Opening it from this one after stop() would never happen.
  std::thread releaser([&] {
    std::this_thread::sleep_for(150ms);  // after stop has signalled
    thread.gate.set();
  });
  EXPECT_TRUE(thread.stop());
  releaser.join();
  ASSERT_TRUE(thread.start());
  EXPECT_TRUE(thread.stop());
  EXPECT_EQ(thread.runs, 2);
  EXPECT_FALSE(thread.stoppedAtOnce);
}

TEST(AThread, StopEndsARunningLoopAndConsumesTheSignal) {
  // At up to a millisecond a step, a million steps would take many minutes, so a quick end can
  // only come from stop().
  CountingThread thread(1000000);
  ASSERT_TRUE(thread.start());
  const int32_t firstId = thread.threadId();
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(thread.stop());
  EXPECT_TRUE(thread.stoppedEarly);
  EXPECT_TRUE(thread.stopWasConsumed);
  EXPECT_EQ(thread.threadId(), -1);

  ASSERT_TRUE(thread.start());
  EXPECT_NE(thread.threadId(), firstId) << "a fresh thread";
  EXPECT_TRUE(thread.stop());
  EXPECT_EQ(thread.runs.load(), 2);
}

TEST(AThread, StartingARunningThreadAgainStartsNoSecondOne) {
  CountingThread thread(1000000);
  ASSERT_TRUE(thread.start());
  const int32_t id = thread.threadId();
  // A second start() counts as success, but the thread id must stay the same.
  EXPECT_TRUE(thread.start());
  EXPECT_EQ(thread.threadId(), id);
  EXPECT_EQ(thread.runs.load(), 1);
}

// Sets a flag owned by the test, not a member, because the test reads it after the thread object
// has been deleted.
class LoopUntilStopped : public AThread {
public:
  explicit LoopUntilStopped(std::atomic<bool>& ended) : AThread("loop"), ended_(ended) {}
  ~LoopUntilStopped() override { stop(); }
  int run() override {
    while (!shouldStop(1)) {
    }
    ended_ = true;
    return 0;
  }

private:
  std::atomic<bool>& ended_;
};

TEST(AThread, StopIsSafeOnIdleAndDeletingARunningThreadWaitsForItsRun) {
  std::atomic<bool> ended{false};
  auto* thread = new LoopUntilStopped(ended);
  EXPECT_TRUE(thread->stop()) << "idle";
  // Stopping an idle thread must leave no signal behind for a later poll to find.
  EXPECT_FALSE(thread->shouldStop(0));
  ASSERT_TRUE(thread->start());
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(ended);
  // The destructor calls stop(), which waits for run() to return. The flag is set just before that
  // return, so it must be true on the next line.
  delete thread;
  EXPECT_TRUE(ended);
}

void signalEvent(void* event) { static_cast<SyncEvent*>(event)->set(); }

// A detached thread may still be inside set() when the waiter wakes: what it
// signals lives in static storage, never on the waiting test's stack.
TEST(StartThread, ADetachedThreadRuns) {
  static SyncEvent ran(SyncEvent::Reset::Manual, false);
  ASSERT_TRUE(startThread(signalEvent, &ran, 0));
  // The time limit makes a thread that never runs fail the test instead of hanging it.
  EXPECT_TRUE(ran.wait(5000));
}

TEST(StartThread, RefusesAMissingEntry) {
  test::TempDir dir;
  setLogFilePath(dir.file("log.txt"));
  EXPECT_FALSE(startThread(nullptr, nullptr, 0));
  setLogFilePath("");
  EXPECT_EQ(test::readFile(dir.file("log.txt")), "error: startThread: no entry function.\n");
}

struct NiceProbe {
  SyncEvent done{SyncEvent::Reset::Manual, false};
  int nice = 0;
};

void recordNice(void* probe) {
  auto* p = static_cast<NiceProbe*>(probe);
  // The value is stored before the event is set, so the waiting test sees the finished value once
  // it wakes.
  p->nice = platform::callingThreadNice();
  p->done.set();
}

// Nice values work backwards: a higher number means a lower priority. Priorities outside the known
// set must leave the value alone, so both 7 and -3 expect an offset of 0.
TEST(StartThread, PriorityLowersTheNiceValueOfTheNewThreadOnly) {
  struct Case {
    int priority;
    int niceOffset;
    const char* why;
  };
  // Raising needs privileges, so only lowering and normal are checked here.
  const Case cases[] = {
      {-2, 10, "lowest"},
      {-1, 5, "below normal"},
      {0, 0, "normal"},
      {7, 0, "an unknown priority is normal"},
      {-3, 0, "an unknown priority is normal"},
  };
  const int creatorNice = platform::callingThreadNice();
  // One probe for each case: done is a manual-reset event and stays set, so a shared probe would
  // let the next wait return too early.
  static NiceProbe probes[std::size(cases)];  // outlive the detached threads
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.why);
    NiceProbe& probe = probes[i];
    ASSERT_TRUE(startThread(recordNice, &probe, c.priority));
    ASSERT_TRUE(probe.done.wait(5000));
    // Linux caps the nice value at 19. From a creator at 12, the lowest priority would ask for 22
    // and get 19.
    EXPECT_EQ(probe.nice, std::min(creatorNice + c.niceOffset, 19));
    EXPECT_EQ(platform::callingThreadNice(), creatorNice);
  }
  EXPECT_LT(niceOffsetForThreadPriority(3), niceOffsetForThreadPriority(2)) << "time critical is above highest";
}

TEST(ThreadSlots, TheSystemHasTheRunningThenTheCompilingSlot) {
  EXPECT_EQ(runningLayerSlot, 0);
  EXPECT_EQ(compilingLayerSlot, 1);
  EXPECT_EQ(ThreadSlotTable::slotCount(), 2);
}

TEST(ThreadSlots, WithoutATableReadsAreNullAndWritesAreRefused) {
  test::TempDir dir;
  setLogFilePath(dir.file("log.txt"));
  // Runs on a new thread, because the test's own thread may already have a table from an earlier
  // test.
  std::thread([] {
    EXPECT_FALSE(ThreadSlotTable::exists());
    EXPECT_EQ(ThreadSlotTable::get(runningLayerSlot), nullptr);
    int value = 0;
    EXPECT_FALSE(ThreadSlotTable::set(runningLayerSlot, &value));
    initThreadSlots();
    // The table exists by now, so this write is refused for its slot number: valid slots are 0 and
    // 1.
    EXPECT_FALSE(ThreadSlotTable::set(2, &value));
    // Reads outside the range, and the read without a table above, return null and log nothing;
    // the expected log below holds just the two refused writes.
    EXPECT_EQ(ThreadSlotTable::get(-1), nullptr);
    freeThreadSlots();
    EXPECT_FALSE(ThreadSlotTable::exists());
  }).join();
  setLogFilePath("");
  EXPECT_EQ(test::readFile(dir.file("log.txt")),
            "error: ThreadSlotTable::set: the calling thread has no slot table.\n"
            "error: ThreadSlotTable::set: slot 2 is out of range.\n");
}

// Each thread sees its own values. The tables of the threads that never call
// freeThreadSlots are freed as they end (the sanitizer build reports a leak
// otherwise).
TEST(ThreadSlots, ValuesArePerThreadAndTablesGoWithTheirThread) {
  initThreadSlots();
  int mine = 0;
  ASSERT_TRUE(ThreadSlotTable::set(runningLayerSlot, &mine));

  constexpr int kThreads = 8;
  std::atomic<int> mismatches{0};
  // Only the addresses matter, as values unique to each thread and slot; the ints are never read.
  int values[kThreads][2];
  std::thread threads[kThreads];
  for (int t = 0; t < kThreads; ++t) {
    threads[t] = std::thread([&, t] {
      initThreadSlots();
      if (ThreadSlotTable::get(runningLayerSlot) != nullptr) mismatches.fetch_add(1);
      ThreadSlotTable::set(runningLayerSlot, &values[t][0]);
      ThreadSlotTable::set(compilingLayerSlot, &values[t][1]);
      initThreadSlots();  // a second call keeps the table
      // Keeps the threads alive side by side after writing, so a table shared between them would
      // show another thread's pointers in the checks below.
      std::this_thread::sleep_for(5ms);
      if (ThreadSlotTable::get(runningLayerSlot) != &values[t][0]) mismatches.fetch_add(1);
      if (ThreadSlotTable::get(compilingLayerSlot) != &values[t][1]) mismatches.fetch_add(1);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(ThreadSlotTable::get(runningLayerSlot), &mine);
  EXPECT_EQ(ThreadSlotTable::get(compilingLayerSlot), nullptr);
  freeThreadSlots();
}

TEST(Clock, MillisecondsAdvanceWithSleepAndAgreeWithEachOther) {
  const double before = elapsedMilliseconds();
  const uint32_t beforeWhole = currentMilliseconds();
  sleepMilliseconds(30);
  const double after = elapsedMilliseconds();
  const uint32_t afterWhole = currentMilliseconds();
  EXPECT_GE(after - before, 30.0);
  EXPECT_LT(after - before, 1000.0);
  // One millisecond of slack for the whole-number clock. Unsigned subtraction gives the right
  // difference even if the counter wraps to zero between the readings.
  EXPECT_GE(afterWhole - beforeWhole, 29u);
  // Both clocks must count from the same starting point: an earlier whole reading may not lie
  // ahead of a later fractional one.
  EXPECT_LE(static_cast<double>(afterWhole), elapsedMilliseconds());
}

}  // namespace
}  // namespace quarix
