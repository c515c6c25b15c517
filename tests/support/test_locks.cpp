/*
 * Runs real threads against RwLock and the critical section functions. To show that a thread is
 * blocked, a test gives it a flag to set once inside, finds the flag still false after kSettle,
 * then releases the lock, joins the thread and finds it true. A slow machine can let a "still
 * blocked" check pass too easily but cannot make it fail. Misuse and long waits are checked
 * through the log text, written to a temporary file.
 */
#include "support/locks.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../common/temp_dir.h"
#include "platform/sync_event.h"
#include "support/log.h"

namespace quarix {
namespace {

using namespace std::chrono_literals;
using platform::SyncEvent;

// Long enough that a thread which should be blocked would have got in.
constexpr auto kSettle = 100ms;

// Counts who is inside; any overlap of a writer with anyone else is a fault.
struct Occupancy {
  std::atomic<int> readers{0};
  std::atomic<int> writers{0};
  // Only ever raised, so an overlap at any moment still shows after the threads have ended.
  std::atomic<int> violations{0};

  void enterRead() {
    // Announce first, then look. If both sides looked before counting themselves, an overlapping
    // reader and writer could each see zero and miss the other.
    readers.fetch_add(1);
    if (writers.load() != 0) violations.fetch_add(1);
  }
  void leaveRead() { readers.fetch_sub(1); }
  void enterWrite() {
    // fetch_add returns the count before the call, so a second writer gets 1 and reports the
    // overlap.
    if (writers.fetch_add(1) != 0 || readers.load() != 0) violations.fetch_add(1);
  }
  void leaveWrite() { writers.fetch_sub(1); }
};

TEST(RwLock, WritersExcludeReadersAndEachOtherUnderLoad) {
  RwLock lock;
  Occupancy inside;
  std::atomic<int> maxReaders{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 12; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Every fourth turn writes, 500 of each thread's 2000; adding t staggers the threads so
        // that they do not all write on the same turn.
        if ((i + t) % 4 == 0) {
          RwLock::WriteHolder hold(lock);
          inside.enterWrite();
          // Gives the other threads a chance to run while this one is inside, where a broken lock
          // would let them in.
          std::this_thread::yield();
          inside.leaveWrite();
        } else {
          RwLock::ReadHolder hold(lock);
          inside.enterRead();
          int seen = inside.readers.load();
          // Raises the maximum without losing a larger value. With seen 3 and m 2, if another
          // thread stores 4 first, the exchange fails, m becomes 4 and the loop stops.
          for (int m = maxReaders.load(); seen > m && !maxReaders.compare_exchange_weak(m, seen);) {
          }
          std::this_thread::yield();
          inside.leaveRead();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(inside.violations.load(), 0);
  EXPECT_GT(maxReaders.load(), 1) << "readers should share the lock";
  // With the threads joined, a count other than zero would mean a hold that was not given back.
  EXPECT_EQ(lock.readerCount(), 0);
  EXPECT_FALSE(lock.writerHolds());
}

TEST(RwLock, ReadersShareAndAWaitingWriterEntersAfterTheLastReader) {
  RwLock lock;
  lock.readLock();
  std::atomic<bool> secondReaderIn{false};
  std::thread secondReader([&] {
    // This thread ends without unlocking. The main thread gives back both read holds below, so
    // they are counted and not tied to a thread.
    lock.readLock();
    secondReaderIn = true;
  });
  secondReader.join();
  ASSERT_TRUE(secondReaderIn) << "a second reader passes while one holds the lock";
  EXPECT_EQ(lock.readerCount(), 2);

  std::atomic<bool> writerIn{false};
  std::thread writer([&] {
    RwLock::WriteHolder hold(lock);
    writerIn = true;
  });
  std::this_thread::sleep_for(kSettle);
  EXPECT_FALSE(writerIn);

  // Reader preference: a reader arriving while the writer waits still passes.
  std::thread lateReader([&] {
    RwLock::ReadHolder hold(lock);
  });
  // Returning from this join is the check itself: if the waiting writer held up new readers, the
  // test would hang here, as the main thread releases only afterwards.
  lateReader.join();

  lock.readUnlock();
  std::this_thread::sleep_for(kSettle);
  EXPECT_FALSE(writerIn) << "one reader still holds the lock";
  // Takes the reader count from 1 to 0, which lets the writer in.
  lock.readUnlock();
  writer.join();
  EXPECT_TRUE(writerIn);
}

TEST(RwLock, AReaderWaitsWhileAWriterHolds) {
  RwLock lock;
  lock.writeLock();
  std::atomic<bool> readerIn{false};
  std::thread reader([&] {
    RwLock::ReadHolder hold(lock);
    readerIn = true;
  });
  std::this_thread::sleep_for(kSettle);
  EXPECT_FALSE(readerIn);
  lock.writeUnlock();
  reader.join();
  EXPECT_TRUE(readerIn);
}

TEST(RwLock, TheWriterMayNestWritesAndReadsAndStillExcludesOthers) {
  test::TempDir dir;
  setLogFilePath(dir.file("log.txt"));
  RwLock lock(50ms);
  lock.writeLock();
  lock.writeLock();
  lock.readLock();
  // Read before the other thread starts, because that thread waits past the 50 ms interval and may
  // log a warning of its own.
  EXPECT_EQ(test::readFile(dir.file("log.txt")), "") << "the nested requests did not wait";

  std::atomic<bool> otherIn{false};
  std::thread other([&] {
    RwLock::ReadHolder hold(lock);
    otherIn = true;
  });
  // Three holds were taken, two writes and a read. After these two releases one write remains, and
  // that alone must keep the other thread out.
  lock.readUnlock();
  lock.writeUnlock();
  std::this_thread::sleep_for(kSettle);
  EXPECT_FALSE(otherIn) << "the outermost write lock is still held";
  EXPECT_TRUE(lock.writerHolds());
  lock.writeUnlock();
  other.join();
  EXPECT_TRUE(otherIn);
  EXPECT_FALSE(lock.writerHolds());
  setLogFilePath("");
}

TEST(RwLock, UnlockWithoutHoldingIsLoggedAndChangesNothing) {
  test::TempDir dir;
  setLogFilePath(dir.file("log.txt"));
  RwLock lock;
  lock.writeUnlock();
  lock.readUnlock();
  lock.readLock();
  std::thread([&] { lock.writeUnlock(); }).join();  // not the owner of anything
  // The refused writeUnlock from the other thread left the main thread's read hold in place.
  EXPECT_EQ(lock.readerCount(), 1);
  lock.readUnlock();
  setLogFilePath("");
  EXPECT_EQ(test::readFile(dir.file("log.txt")),
            "error: RwLock::writeUnlock: the calling thread does not hold the write lock.\n"
            "error: RwLock::readUnlock: the lock is not held for reading.\n"
            "error: RwLock::writeUnlock: the calling thread does not hold the write lock.\n");
}

// A wait that outlasts the warning interval logs its text and keeps waiting;
// it must never enter while the holder is still inside.
class RwLockTimeoutTest : public ::testing::Test {
protected:
  void SetUp() override { setLogFilePath(dir.file("log.txt")); }
  // Runs before dir is destroyed, so the log no longer points into it by then.
  void TearDown() override { setLogFilePath(""); }
  std::string logText() const { return test::readFile(dir.file("log.txt")); }

  test::TempDir dir;
  // One lock serves all the cases, so each must leave it free. The 200 ms wait below spans about
  // six of these intervals.
  RwLock lock{30ms};
};

enum class Role { Reader, Writer };

void acquire(RwLock& lock, Role role) { role == Role::Reader ? lock.readLock() : lock.writeLock(); }
void release(RwLock& lock, Role role) { role == Role::Reader ? lock.readUnlock() : lock.writeUnlock(); }

struct TimeoutCase {
  Role holder;
  Role waiter;
  // Starts another waiting reader first, because the first reader in line and those behind it log
  // different texts.
  bool queuedBehindAnotherReader;
  const char* expected;
  const char* why;
};

TEST_F(RwLockTimeoutTest, EachWaitLogsItsTextAndNeverEntersEarly) {
  const TimeoutCase cases[] = {
      {Role::Writer, Role::Reader, false, "Timeout waiting for mutex.", "first reader waits for the writer"},
      {Role::Writer, Role::Reader, true, "Timeout waiting for reader mutex.", "a reader queued behind the first"},
      {Role::Writer, Role::Writer, false, "Timeout waiting for writer mutex.", "writers serialise"},
      {Role::Reader, Role::Writer, false, "Timeout waiting for mutex.", "a writer waits for the readers"},
  };
  for (const TimeoutCase& c : cases) {
    SCOPED_TRACE(c.why);
    setLogFilePath("");
    setLogFilePath(dir.file("log.txt"));
    // Empties the log between cases. The first and last cases expect the same text, so old lines
    // could satisfy the wrong one.
    test::writeFile(dir.file("log.txt"), "");
    // A manual-reset event stays set, so it does not matter whether the wait or the set comes
    // first.
    SyncEvent holderIn(SyncEvent::Reset::Manual, false);
    SyncEvent letGo(SyncEvent::Reset::Manual, false);
    std::atomic<bool> holderInside{false};
    std::atomic<int> enteredEarly{0};
    std::thread holder([&] {
      acquire(lock, c.holder);
      holderInside = true;
      holderIn.set();
      letGo.wait(platform::kWaitForever);
      // Cleared before the release; afterwards, a waiter that entered rightly could still see true
      // and be counted as early.
      holderInside = false;
      release(lock, c.holder);
    });
    // The waiters start only once the holder is inside, otherwise they could take the lock without
    // waiting.
    holderIn.wait(platform::kWaitForever);

    auto waitAndCheck = [&] {
      acquire(lock, c.waiter);
      if (holderInside) enteredEarly.fetch_add(1);
      release(lock, c.waiter);
    };
    std::thread firstReader;
    if (c.queuedBehindAnotherReader) {
      firstReader = std::thread(waitAndCheck);
      std::this_thread::sleep_for(10ms);  // let it become the first waiter
    }
    std::thread waiter(waitAndCheck);
    std::this_thread::sleep_for(200ms);  // several warning intervals
    letGo.set();
    waiter.join();
    // Started in just one of the cases; joining a thread that was not started would throw.
    if (firstReader.joinable()) firstReader.join();
    holder.join();

    EXPECT_EQ(enteredEarly.load(), 0);
    const std::string log = logText();
    EXPECT_NE(log.find(std::string("warning: ") + c.expected + "\n"), std::string::npos) << log;
    // It kept waiting: more than one interval passed and each was logged.
    const std::string line = std::string("warning: ") + c.expected + "\n";
    size_t count = 0;
    // The prefix and the line end are part of the search, so "waiting for mutex." does not match a
    // "waiting for reader mutex." line.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    EXPECT_GE(count, 2u) << log;
  }
}

TEST(CriticalSection, NullHandlesAreRefused) {
  CriticalSectionHandle none = nullptr;
  // Here the null is the place for the new handle, not a handle.
  EXPECT_EQ(criticalSectionCreate(nullptr), -1);
  EXPECT_EQ(criticalSectionDestroy(none), -1);
  EXPECT_EQ(criticalSectionEnter(none), -1);
  EXPECT_EQ(criticalSectionLeave(none), -1);
}

TEST(CriticalSection, IsRecursiveForItsOwnerAndExcludesOtherThreads) {
  CriticalSectionHandle section = nullptr;
  ASSERT_EQ(criticalSectionCreate(&section), 0);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(criticalSectionEnter(section), 0);
  EXPECT_EQ(criticalSectionEnter(section), 0);

  std::atomic<bool> otherIn{false};
  // Stored by the thread and checked after the join.
  std::atomic<int> otherLeaveWithoutEnter{0};
  std::thread other([&] {
    // Refused because this thread has not entered; it must not use up one of the owner's two
    // entries.
    otherLeaveWithoutEnter = criticalSectionLeave(section);
    criticalSectionEnter(section);
    otherIn = true;
    criticalSectionLeave(section);
  });
  EXPECT_EQ(criticalSectionLeave(section), 0);
  std::this_thread::sleep_for(kSettle);
  EXPECT_FALSE(otherIn) << "entered twice, left once: still held";
  EXPECT_EQ(criticalSectionLeave(section), 0);
  other.join();
  EXPECT_TRUE(otherIn);
  EXPECT_EQ(otherLeaveWithoutEnter.load(), -1);
  // Destroyed after the join, when no thread can still be using it.
  EXPECT_EQ(criticalSectionDestroy(section), 0);
}

}  // namespace
}  // namespace quarix
