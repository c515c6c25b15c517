// The asset caches under load, as a running engine has them: several caches,
// each with its loader thread, whose loads read their bytes through the file
// cache (as the image cache's do); workers that load file entries beside
// them (as the loaders of other caches do); and the window thread queueing
// loads, reading what has arrived and ageing every cache each frame with a
// short reclaim time, so that entries are dropped while their loads run,
// finish or wait in a queue. What a loaded entry holds is always its file
// whole, and every entry made is gone once the caches are stopped and aged.
#include "assets/asset_cache.h"
#include "assets/file_cache.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "support/paths.h"

namespace quarix {
namespace {

constexpr int kFiles = 12;
constexpr int kChainCaches = 3;
constexpr int kWorkers = 2;
constexpr int kFrames = 400;

std::atomic<int> chainEntriesAlive{0};
std::atomic<int> chainLoads{0};

// The content of file number `index`: sizes from empty to a few pages.
std::string contentOf(int index) {
  std::string bytes(static_cast<size_t>(index) * 997, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(index)) % 26);
  return bytes;
}

// An entry whose load takes its bytes from the file cache, once, under the
// entry's lock, as every cache built on the file cache does.
class ChainEntry : public AssetCache<ChainEntry>::Entry {
public:
  static constexpr const char* kTraceClassName = "ChainEntry";
  explicit ChainEntry(std::u16string name) : Entry(std::move(name)) { ++chainEntriesAlive; }
  ~ChainEntry() override { --chainEntriesAlive; }

  bool load() override {
    loadLock_.enter();
    bool loaded = isLoaded();
    if (!loaded && state() <= kEntryLoaded) {
      FileCachePointer file = getOrCreateFileEntry(name());
      if (file->load()) {
        bytes_.assign(reinterpret_cast<const char*>(file->data()), file->size());
        setState(kEntryLoaded);
        ++chainLoads;
        loaded = true;
      } else {
        setState(file->state());
      }
    }
    loadLock_.leave();
    return loaded;
  }

  // Read only once isLoaded() is true.
  const std::string& bytes() const { return bytes_; }

private:
  std::string bytes_;
};

// Registered caches live for the process, as the engine's do.
AssetCache<ChainEntry>& chainCache(int index) {
  static auto* caches = [] {
    auto* made = new std::vector<std::unique_ptr<AssetCache<ChainEntry>>>();
    for (int i = 0; i < kChainCaches; ++i) {
      made->push_back(std::make_unique<AssetCache<ChainEntry>>());
      registerAssetCache(made->back().get());
    }
    return made;
  }();
  return *(*caches)[static_cast<size_t>(index)];
}

std::string fileBytes(const FileCacheEntry& file) {
  return file.size() == 0 ? std::string() : std::string(reinterpret_cast<const char*>(file.data()), file.size());
}

TEST(AssetCacheStress, EntriesAgedAndDroppedWhileSeveralLoadersFinishTheirLoads) {
  test::TempDir dir;
  std::vector<std::u16string> names;
  std::vector<std::string> contents;
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = dir.file("asset" + std::to_string(i) + ".bin");
    contents.push_back(contentOf(i));
    test::writeFile(path, contents.back());
    names.push_back(detail::pathFromUtf8(path));
  }
  // Unused entries go after a frame; the loaders poll their queues often.
  setAssetCacheTuningSource([] { return AssetCacheTuning{1, 0, 1}; });
  for (int i = 0; i < kChainCaches; ++i) chainCache(i);
  fileCache();

  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      std::minstd_rand pick(static_cast<unsigned>(w + 1));
      while (!done.load()) {
        const int index = static_cast<int>(pick() % kFiles);
        FileCachePointer file = getOrCreateFileEntry(names[static_cast<size_t>(index)]);
        if (file->load() && fileBytes(*file) != contents[static_cast<size_t>(index)]) ++badReads;
      }
    });
  }

  // The window thread: queue, read what arrived, age every cache, and now
  // and then drop a name from all of them.
  std::minstd_rand pick(7);
  int seenLoaded = 0;
  std::vector<std::shared_ptr<ChainEntry>> held;
  for (int frame = 0; frame < kFrames; ++frame) {
    for (int request = 0; request < 6; ++request) {
      const size_t index = pick() % kFiles;
      AssetCache<ChainEntry>& cache = chainCache(static_cast<int>(pick() % kChainCaches));
      std::shared_ptr<ChainEntry> entry = cache.create(names[index]);
      if (cache.loadAsync(entry)) {
        ++seenLoaded;
        if (entry->bytes() != contents[index]) ++badReads;
      }
      FileCachePointer file = getOrCreateFileEntry(names[index]);
      if (fileCache().loadAsync(file) && fileBytes(*file) != contents[index]) ++badReads;
      // A few are held across frames, as objects that show them do.
      if (pick() % 8 == 0) held.push_back(std::move(entry));
    }
    if (held.size() > 16) held.erase(held.begin(), held.begin() + 8);
    ageAssetCaches();
    if (frame % 5 == 0) removeFromAssetCaches(names[pick() % kFiles]);
    if (frame % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  done.store(true);
  for (std::thread& worker : workers) worker.join();
  // However the loaders were scheduled, a held entry arrives whole.
  {
    std::shared_ptr<ChainEntry> entry = chainCache(0).create(names[1]);
    for (int wait = 0; wait < 5000 && !chainCache(0).loadAsync(entry); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (chainCache(0).loadAsync(entry)) {
      ++seenLoaded;
      if (entry->bytes() != contents[1]) ++badReads;
    }
  }
  held.clear();

  stopAssetCacheThreads();
  setAssetCacheTuningSource([] { return AssetCacheTuning{0, 0, 1}; });
  ageAssetCaches();
  ageAssetCaches();
  setAssetCacheTuningSource(nullptr);

  EXPECT_EQ(badReads.load(), 0) << "a loaded entry held something other than its whole file";
  EXPECT_GT(chainLoads.load(), 0) << "the loaders loaded nothing: the case proves nothing";
  EXPECT_GT(seenLoaded, 0);
  for (int i = 0; i < kChainCaches; ++i) EXPECT_EQ(chainCache(i).size(), 0u);
  EXPECT_EQ(fileCache().size(), 0u);
  EXPECT_EQ(chainEntriesAlive.load(), 0) << "an entry outlived the caches, the queues and the loaders";
}

}  // namespace
}  // namespace quarix
