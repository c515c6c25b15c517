/*
 * Exercises single file entries and the caseless cache that holds them. The entry tests load files
 * from a temporary folder and check the state, size, bytes and stamp each load leaves behind. The
 * cache tests cover key folding, the dropping of idle entries by update() and loading through a
 * background thread. The tuning source is process-wide, so the tests that install one set it back
 * to null as their last step.
 */
#include "assets/file_cache.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "../common/temp_dir.h"

namespace quarix {
namespace {

std::u16string wide(const std::string& text) { return detail::pathFromUtf8(text); }

TEST(FileCacheEntry, ReadStatesForMissingEmptyAndPresentFiles) {
  test::TempDir dir;
  test::writeFile(dir.file("a.txt"), "hello");
  test::writeFile(dir.file("empty.txt"), "");

  FileCacheEntry present(wide(dir.file("a.txt")));
  ASSERT_TRUE(present.load());
  EXPECT_EQ(present.state(), kEntryLoaded);
  EXPECT_EQ(present.size(), 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(present.data()), "hello") << "a zero byte follows the data";
  EXPECT_GT(present.stamp(), 0);

  FileCacheEntry empty(wide(dir.file("empty.txt")));
  EXPECT_TRUE(empty.load()) << "an empty file is loaded with no bytes";
  EXPECT_EQ(empty.size(), 0u);

  FileCacheEntry missing(wide(dir.file("missing.txt")));
  EXPECT_FALSE(missing.load());
  EXPECT_EQ(missing.state(), kEntryCannotOpen);

  FileCacheEntry folder(wide(dir.path()));
  EXPECT_FALSE(folder.load());
  EXPECT_EQ(folder.state(), kEntryCannotOpen) << "a folder is not a file";

  FileCacheEntry unnamed(u"");
  EXPECT_FALSE(unnamed.load());
  EXPECT_EQ(unnamed.state(), kEntryEmptyName);
}

TEST(FileCacheEntry, FailedEntryStaysFailedAndLoadedEntryIsNotReread) {
  test::TempDir dir;
  // The entry is made before its file exists, so the first load fails and fixes the state; the
  // file written next must not change that.
  FileCacheEntry entry(wide(dir.file("late.txt")));
  EXPECT_FALSE(entry.load());
  test::writeFile(dir.file("late.txt"), "now here");
  EXPECT_FALSE(entry.load()) << "a failed entry is not tried again";

  FileCacheEntry loaded(wide(dir.file("late.txt")));
  ASSERT_TRUE(loaded.load());
  test::writeFile(dir.file("late.txt"), "changed");
  ASSERT_TRUE(loaded.load());
  // "now here" has 8 bytes and "changed" has 7, so a size of 8 shows that the second load did not
  // go back to the disk.
  EXPECT_EQ(loaded.size(), 8u) << "the second load keeps the held bytes";
}

TEST(FileCacheEntry, WriteFileKeepsBytesAndStamp) {
  test::TempDir dir;
  // The explicit length 3 keeps the zero byte and the b after it; built from the literal alone the
  // string would end after the a.
  test::writeFile(dir.file("src.bin"), std::string("a\0b", 3));
  FileCacheEntry entry(wide(dir.file("src.bin")));
  ASSERT_TRUE(entry.load());
  ASSERT_TRUE(entry.writeFile(wide(dir.file("copy.bin"))));
  EXPECT_EQ(test::readFile(dir.file("copy.bin")), std::string("a\0b", 3));
  // The copy is read back through a new entry, so the stamp compared is the one the written file
  // carries on disk.
  FileCacheEntry copy(wide(dir.file("copy.bin")));
  ASSERT_TRUE(copy.load());
  EXPECT_EQ(copy.stamp(), entry.stamp());
  // A missing parent folder makes the write fail; writeFile does not create it.
  EXPECT_FALSE(entry.writeFile(wide(dir.file("no/such/dir/x"))));
  EXPECT_FALSE(entry.writeFile(u""));
}

TEST(FileCache, CaselessNamesShareOneEntry) {
  CaselessAssetCache<FileCacheEntry> cache;
  auto first = cache.create(u"Data/Foo.TXT");
  EXPECT_EQ(first->name(), u"Data/Foo.TXT") << "the name keeps its case for the file system";
  EXPECT_EQ(cache.find(u"DATA/foo.txt"), first);
  auto offered = std::make_shared<FileCacheEntry>(u"data/FOO.txt");
  // insert() returns the entry that ends up in the cache, which need not be the one offered, so
  // callers must go on with the returned pointer.
  EXPECT_EQ(cache.insert(u"data/FOO.txt", offered), first) << "the stored entry wins";
  EXPECT_TRUE(cache.remove(u"DATA/FOO.TXT"));
  EXPECT_EQ(cache.find(u"data/foo.txt"), nullptr);
}

AssetCacheTuning tuningReclaimAfterThree() { return {3, 0, 5}; }

TEST(AssetCache, UpdateDropsIdleUnpinnedEntriesOnly) {
  setAssetCacheTuningSource(tuningReclaimAfterThree);
  CaselessAssetCache<FileCacheEntry> cache;
  cache.create(u"idle");
  cache.create(u"pinned")->setPurgeable(false);
  cache.create(u"used");
  // Created (looked up) in frame 0, then three frames without a lookup.
  for (int frame = 0; frame < 4; ++frame) {
    // The size is taken before this frame's update. At frame 3 three updates have run and all
    // entries still stand; the update of frame 3 is the one that drops `idle`.
    EXPECT_EQ(cache.size(), 3u) << "frame " << frame;
    // The lookup is what keeps `used` alive. `pinned` gets no lookup in the loop and stays only
    // because it is not purgeable.
    cache.find(u"used");
    cache.update();
  }
  EXPECT_EQ(cache.find(u"idle"), nullptr) << "dropped by the third update after its last lookup";
  EXPECT_NE(cache.find(u"pinned"), nullptr);
  EXPECT_NE(cache.find(u"used"), nullptr);
  setAssetCacheTuningSource(nullptr);
}

TEST(AssetCache, LoadAsyncQueuesOnceAndLoadsOnTheLoaderThread) {
  setAssetCacheTuningSource(tuningReclaimAfterThree);
  test::TempDir dir;
  test::writeFile(dir.file("a.txt"), "x");
  CaselessAssetCache<FileCacheEntry> cache;
  auto entry = cache.create(wide(dir.file("a.txt")));
  EXPECT_FALSE(cache.loadAsync(entry));
  EXPECT_FALSE(cache.loadAsync(entry)) << "queued once";
  // Waits for the loader thread in steps of 5 ms, 200 at most, so a load that never comes fails
  // the test after about a second instead of hanging it.
  for (int i = 0; i < 200 && !entry->isLoaded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(entry->isLoaded());
  EXPECT_TRUE(cache.loadAsync(entry));

  auto failed = cache.create(wide(dir.file("none.txt")));
  // loadNow settles the failed state before it returns, so the loadAsync that follows meets an
  // entry that has already failed.
  EXPECT_FALSE(cache.loadNow(failed));
  EXPECT_FALSE(cache.loadAsync(failed));
  EXPECT_EQ(failed->state(), kEntryCannotOpen) << "a failed entry is not queued again";
  EXPECT_TRUE(cache.stopThread());
  setAssetCacheTuningSource(nullptr);
}

}  // namespace
}  // namespace quarix
