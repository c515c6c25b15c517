/*
 * Drives an asset cache and its loader thread with entries whose loads a test can stop midway. A
 * load counts itself in, waits until holdLoads is cleared, then records its name and marks its
 * entry loaded, all through one global journal. Tests that need a fixed moment set holdLoads
 * before queueing, wait until a load is inside, act while the loader is stuck, and then release
 * it. Reclaiming is driven by update calls, not by the clock.
 */
#include "assets/asset_cache.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace quarix {
namespace {

// Entries that record the order of their loads and can be held inside one.
struct Journal {
  // Guards loaded, holdLoads and inside while a loader runs; destroyed is atomic instead, because
  // destructors count without taking the lock.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::u16string> loaded;
  std::atomic<int> destroyed{0};
  bool holdLoads = false;
  int inside = 0;

  void waitForLoads(size_t count) {
    std::unique_lock<std::mutex> guard(mutex);
    // On timeout this returns without reporting it, so the caller's next expectation has to show
    // what is missing.
    changed.wait_for(guard, std::chrono::seconds(10), [&] { return loaded.size() >= count; });
  }
  void waitUntilInside() {
    std::unique_lock<std::mutex> guard(mutex);
    changed.wait_for(guard, std::chrono::seconds(10), [&] { return inside > 0; });
  }
  void release() {
    std::lock_guard<std::mutex> guard(mutex);
    holdLoads = false;
    changed.notify_all();
  }
};

// Must point at a live log before an entry loads or is destroyed, since both go through it.
Journal* journal = nullptr;

class RecordingEntry : public AssetCache<RecordingEntry>::Entry {
public:
  static constexpr const char* kTraceClassName = "RecordingEntry";
  explicit RecordingEntry(std::u16string name) : Entry(std::move(name)) {}
  ~RecordingEntry() override { ++journal->destroyed; }
  bool load() override {
    std::unique_lock<std::mutex> guard(journal->mutex);
    ++journal->inside;
    journal->changed.notify_all();
    // Waiting gives up the mutex, which lets the test see inside rise and call release.
    journal->changed.wait(guard, [] { return !journal->holdLoads; });
    --journal->inside;
    journal->loaded.push_back(name());
    setState(kEntryLoaded);
    journal->changed.notify_all();
    return true;
  }
};

class AssetCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    journal = &log;
    setAssetCacheTuningSource(nullptr);
  }
  void TearDown() override {
    cache.stopThread();
    setAssetCacheTuningSource(nullptr);
  }
  // Declared before the cache so that it is destroyed after it: entries dying with the cache still
  // count here.
  Journal log;
  AssetCache<RecordingEntry> cache;
};

TEST_F(AssetCacheTest, LoaderThreadLoadsInQueueOrder) {
  log.holdLoads = true;
  std::vector<std::u16string> names = {u"c", u"a", u"b", u"e", u"d"};
  for (const auto& name : names) EXPECT_FALSE(cache.loadAsync(cache.create(name)));
  log.waitUntilInside();
  log.release();
  log.waitForLoads(names.size());
  EXPECT_EQ(log.loaded, names) << "first queued, first loaded";
}

TEST_F(AssetCacheTest, LoadAsyncByState) {
  struct Row {
    int32_t state;
    bool result;
    bool queued;
  };
  const Row rows[] = {
      {kEntryNew, false, true},         {kEntryQueued, false, false},    {kEntryLoaded, true, false},
      {kEntryCannotOpen, false, false}, {kEntryEmptyName, false, false}, {kEntryShortRead, false, false},
      {kEntryDecodeFailed, false, false},
  };
  // With the loader stuck in the blocker, nothing is taken off the queue between the two counts,
  // so the difference is what loadAsync added.
  log.holdLoads = true;
  auto blocker = cache.create(u"blocker");
  cache.loadAsync(blocker);
  log.waitUntilInside();
  for (const Row& row : rows) {
    auto entry = cache.create(u"state" + std::u16string(1, static_cast<char16_t>(u'0' + row.state)));
    entry->setState(row.state);
    size_t before = cache.queuedForLoader();
    EXPECT_EQ(cache.loadAsync(entry), row.result) << "state " << row.state;
    EXPECT_EQ(cache.queuedForLoader(), before + (row.queued ? 1 : 0)) << "state " << row.state;
  }
  // Without this, stopThread in TearDown would wait for a load that cannot end.
  log.release();
}

TEST_F(AssetCacheTest, StopWhileQueuedCancelsTheRestAndAPurgedEntryDiesAfterItsLoad) {
  log.holdLoads = true;
  auto first = cache.create(u"first");
  cache.loadAsync(first);
  cache.loadAsync(cache.create(u"second"));
  log.waitUntilInside();
  // Purge everything while the loader is inside the first load.
  setAssetCacheTuningSource([] { return AssetCacheTuning{0, 0, 250}; });
  cache.update();
  cache.update();
  EXPECT_EQ(cache.size(), 0u);
  first.reset();
  EXPECT_EQ(log.destroyed.load(), 0) << "the loader still holds the entry it loads";
  // stopThread waits for the loader, which stays inside its load until the release below, so
  // calling it on this thread would hang.
  std::thread stopper([&] { cache.stopThread(); });
  // stopThread signals at once and then waits: give it that moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  log.release();
  stopper.join();
  EXPECT_EQ(log.loaded, std::vector<std::u16string>{u"first"}) << "stopping ends the loader after its current load";
  EXPECT_GE(log.destroyed.load(), 1) << "the purged entry went once the loader let it go";
}

TEST_F(AssetCacheTest, ReclaimAfterTwoHundredFiftyFrames) {
  AssetCache<RecordingEntry> fresh;
  fresh.create(u"once");
  fresh.create(u"pinned")->setPurgeable(false);
  int frames = 0;
  // The bound of 300 ends the loop if nothing is reclaimed; otherwise 250 updates leave the entry
  // in place and the 251st erases it.
  while (fresh.size() == 2 && frames < 300) {
    fresh.update();
    ++frames;
  }
  EXPECT_EQ(frames, 251) << "looked up in frame 0, erased by the update 250 frames after it";
  EXPECT_NE(fresh.find(u"pinned"), nullptr);
}

TEST_F(AssetCacheTest, InsertKeepsTheStoredEntry) {
  auto stored = cache.insert(u"n", std::make_shared<RecordingEntry>(u"n"));
  auto offered = std::make_shared<RecordingEntry>(u"n");
  EXPECT_EQ(cache.insert(u"n", offered), stored);
  EXPECT_EQ(cache.insertEntry(offered), stored);
  EXPECT_TRUE(cache.remove(u"n"));
  EXPECT_FALSE(cache.remove(u"n"));
}

TEST(AssetCacheList, AgesStopsAndRemovesEveryRegisteredCache) {
  // Static because the caches stay registered after the test returns.
  static AssetCache<RecordingEntry> first;
  static AssetCache<RecordingEntry> second;
  static Journal quiet;
  journal = &quiet;
  registerAssetCache(&first);
  registerAssetCache(&second);
  first.create(u"shared");
  second.create(u"shared");
  removeFromAssetCaches(u"shared");
  EXPECT_EQ(first.size() + second.size(), 0u);
  first.loadAsync(first.create(u"x"));
  second.loadAsync(second.create(u"y"));
  stopAssetCacheThreads();
  setAssetCacheTuningSource([] { return AssetCacheTuning{0, 0, 250}; });
  ageAssetCaches();
  ageAssetCaches();
  EXPECT_EQ(first.size() + second.size(), 0u);
  setAssetCacheTuningSource(nullptr);
}

}  // namespace
}  // namespace quarix
