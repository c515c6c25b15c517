#pragma once
// Named caches of shared asset entries (file bytes, images, textures, models,
// motions), each with one background loader thread started on the first
// asynchronous request, and per-frame ageing that drops unused entries.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/locks.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/threads.h"

namespace quarix {

enum EntryState : int32_t {
  kEntryNew = 0,
  kEntryQueued = 1,
  kEntryLoaded = 2,
  kEntryCannotOpen = 3,
  kEntryEmptyName = 4,
  kEntryShortRead = 5,
  kEntryDecodeFailed = 6,
};

// The tuning values the caches read at each use; the host points this at
// the TUNING record once it exists.
struct AssetCacheTuning {
  int32_t reclaimInFrames = 250;
  uint32_t asyncDelayBetweenRequests = 0;
  uint32_t asyncDelayWhenEmpty = 250;
};
using AssetCacheTuningSource = AssetCacheTuning (*)();
void setAssetCacheTuningSource(AssetCacheTuningSource source);
AssetCacheTuning currentAssetCacheTuning();

// What the per-frame loop, shutdown and "file_cache_remove" do to every
// cache without knowing its entry class.
class AssetCacheControl {
public:
  virtual ~AssetCacheControl() = default;
  virtual bool remove(const std::u16string& name) = 0;
  virtual bool stopThread() = 0;
  virtual void update() = 0;
};

// The caches in the order they were registered (the context's order: file,
// motion, model, texture, image). Registered caches live for the process.
void registerAssetCache(AssetCacheControl* cache);
// Once per frame, from the main loop: every cache ages its entries.
void ageAssetCaches();
// At shutdown: every cache's loader thread is stopped and joined.
void stopAssetCacheThreads();
// Drops the name from every cache in registration order.
void removeFromAssetCaches(const std::u16string& name);

// A semaphore of count 0 or 1: releases while it is 1 are lost.
class BinarySemaphore {
public:
  explicit BinarySemaphore(bool initiallyOne) : count_(initiallyOne) {}
  void release() {
    std::lock_guard<std::mutex> guard(mutex_);
    count_ = true;
    changed_.notify_one();
  }
  // True when it was taken within the time.
  bool acquire(uint32_t milliseconds) {
    std::unique_lock<std::mutex> guard(mutex_);
    if (!changed_.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return count_; })) return false;
    count_ = false;
    return true;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool count_;
};

// Serialises the loads of one entry across threads.
class EntryLock {
public:
  EntryLock() { criticalSectionCreate(&handle_); }
  ~EntryLock() { criticalSectionDestroy(handle_); }
  EntryLock(const EntryLock&) = delete;
  EntryLock& operator=(const EntryLock&) = delete;
  void enter() { criticalSectionEnter(handle_); }
  void leave() { criticalSectionLeave(handle_); }

private:
  CriticalSectionHandle handle_ = nullptr;
};

// T names itself for the traces: static constexpr const char* kTraceClassName.
template <typename T>
class AssetCache : public AssetCacheControl {
public:
  using Pointer = std::shared_ptr<T>;

  // The base of every entry: name, use bookkeeping, load state, pinning.
  class Entry {
  public:
    explicit Entry(std::u16string name) : name_(std::move(name)) { trace("Entry"); }
    virtual ~Entry() { trace("~Entry"); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    virtual bool load() { return false; }
    void touch() {
      useCount_.fetch_add(1);
      idleFrames_.store(0);
    }
    void resetUseCount() { useCount_.store(0); }
    bool isLoaded() const { return state_.load() == kEntryLoaded; }

    const std::u16string& name() const { return name_; }
    int32_t state() const { return state_.load(); }
    void setState(int32_t state) { state_.store(state); }
    // A new entry becomes queued; false when another thread queued, loaded
    // or failed it first. The test and the change are one step, so a load
    // finishing on another thread in between is never undone.
    bool queueIfNew() {
      int32_t expected = kEntryNew;
      return state_.compare_exchange_strong(expected, kEntryQueued);
    }
    bool purgeable() const { return purgeable_.load(); }
    void setPurgeable(bool purgeable) { purgeable_.store(purgeable); }
    int32_t useCount() const { return useCount_.load(); }
    int32_t idleFrames() const { return idleFrames_.load(); }
    // One more frame without a lookup; the new count.
    int32_t ageOneFrame() { return idleFrames_.fetch_add(1) + 1; }

  protected:
    EntryLock loadLock_;

  private:
    void trace(const char* what) const {
      logPrintf(21, "AssetCache<class %s>::Entry::%s('%s')", T::kTraceClassName, what,
                detail::pathToUtf8(name_).c_str());
    }

    std::u16string name_;
    std::atomic<int32_t> useCount_{0};
    std::atomic<int32_t> idleFrames_{0};
    std::atomic<int32_t> state_{kEntryNew};
    std::atomic<bool> purgeable_{true};
  };

  // First in, first out, shared between the callers of loadAsync and the loader.
  class LoadQueue {
  public:
    ~LoadQueue() {
      std::lock_guard<std::mutex> guard(mutex_);
      entries_.clear();
    }
    void push(Pointer entry) {
      std::lock_guard<std::mutex> guard(mutex_);
      entries_.push_back(std::move(entry));
    }
    Pointer pop() {
      std::lock_guard<std::mutex> guard(mutex_);
      if (entries_.empty()) return nullptr;
      Pointer front = std::move(entries_.front());
      entries_.pop_front();
      return front;
    }
    size_t size() const {
      std::lock_guard<std::mutex> guard(mutex_);
      return entries_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::deque<Pointer> entries_;
  };

  // The cache's loader: loads queued entries one per turn, in queue order.
  class AsyncLoadThread : public AThread {
  public:
    AsyncLoadThread() : AThread("AsyncLoadThread") {}
    ~AsyncLoadThread() override { stop(); }

    void push(Pointer entry) {
      queue_.push(std::move(entry));
      wake_.release();
    }
    size_t queued() const { return queue_.size(); }

    int run() override {
      while (!shouldStop(0)) {
        if (queue_.size() != 0) {
          // The popped pointer is released before the next turn, so an entry
          // purged meanwhile dies here, after its load.
          if (Pointer entry = queue_.pop()) entry->load();
        }
        if (queue_.size() != 0) {
          uint32_t pause = currentAssetCacheTuning().asyncDelayBetweenRequests;
          if (pause != 0 && shouldStop(pause)) break;
          continue;
        }
        wake_.acquire(currentAssetCacheTuning().asyncDelayWhenEmpty);
      }
      return 0;
    }

  private:
    LoadQueue queue_;
    BinarySemaphore wake_{true};
  };

  AssetCache() = default;
  virtual ~AssetCache() { loader_.stop(); }
  AssetCache(const AssetCache&) = delete;
  AssetCache& operator=(const AssetCache&) = delete;

  // Stores the entry unless the name is taken; returns the stored one, touched.
  virtual Pointer insert(const std::u16string& name, Pointer entry) {
    RwLock::WriteHolder hold(lock_);
    auto [position, added] = map_.try_emplace(name, std::move(entry));
    (void)added;
    position->second->touch();
    return position->second;
  }
  virtual Pointer insertEntry(Pointer entry) {
    std::u16string name = entry->name();
    return insert(name, std::move(entry));
  }
  virtual Pointer create(const std::u16string& name) { return createUnder(name, name); }

protected:
  // Erases every entry whose key the predicate accepts; true when one went.
  template <typename Predicate>
  bool eraseKeysWhere(Predicate accepts) {
    RwLock::WriteHolder hold(lock_);
    bool erased = false;
    for (auto position = map_.begin(); position != map_.end();) {
      const bool drop = accepts(position->first);
      erased = erased || drop;
      position = drop ? map_.erase(position) : std::next(position);
    }
    if (erased) generation_.fetch_add(1);
    return erased;
  }

  // Stores a new entry of `name` under `key` unless the key is taken.
  Pointer createUnder(const std::u16string& key, const std::u16string& name) {
    RwLock::WriteHolder hold(lock_);
    auto position = map_.find(key);
    if (position == map_.end()) position = map_.emplace(key, std::make_shared<T>(name)).first;
    position->second->touch();
    return position->second;
  }

public:
  bool remove(const std::u16string& name) override {
    RwLock::WriteHolder hold(lock_);
    if (map_.erase(name) == 0) return false;
    generation_.fetch_add(1);
    return true;
  }
  virtual Pointer find(const std::u16string& name) {
    RwLock::ReadHolder hold(lock_);
    auto position = map_.find(name);
    if (position == map_.end()) return nullptr;
    position->second->touch();
    return position->second;
  }

  bool loadNow(const Pointer& entry) { return entry->isLoaded() || entry->load(); }

  // True only when already loaded; otherwise queues the entry (once) and
  // returns false. A failed entry is never queued again.
  bool loadAsync(const Pointer& entry) {
    if (entry->isLoaded()) return true;
    if (!entry->queueIfNew()) return entry->isLoaded();
    if (!threadStarted_.load()) threadStarted_.store(loader_.start());
    loader_.push(entry);
    return false;
  }

  bool stopThread() override {
    threadStarted_.store(false);
    return loader_.stop();
  }

  void resetUseCounts() {
    for (auto& [name, entry] : map_) entry->resetUseCount();
  }

  // Once per frame: drops the unpinned entries that went `reclaimInFrames`
  // frames in a row without a lookup.
  void update() override {
    const int32_t reclaimInFrames = currentAssetCacheTuning().reclaimInFrames;
    RwLock::WriteHolder hold(lock_);
    bool erased = false;
    for (auto position = map_.begin(); position != map_.end();) {
      Entry& entry = *position->second;
      bool keep = entry.useCount() != 0 || !entry.purgeable() || entry.ageOneFrame() < reclaimInFrames;
      erased = erased || !keep;
      position = keep ? std::next(position) : map_.erase(position);
    }
    if (erased) generation_.fetch_add(1);
    resetUseCounts();
  }

  void clear() {
    RwLock::WriteHolder hold(lock_);
    map_.clear();
    generation_.fetch_add(1);
  }

  // Counts the times entries left the cache: while it is unchanged, every
  // entry looked up before is still the one the cache holds under its key,
  // so a caller may keep an entry instead of looking it up again.
  uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

  size_t size() {
    RwLock::ReadHolder hold(lock_);
    return map_.size();
  }
  // The number of entries waiting for the loader thread.
  size_t queuedForLoader() const { return loader_.queued(); }

private:
  std::map<std::u16string, Pointer> map_;
  AsyncLoadThread loader_;
  std::atomic<bool> threadStarted_{false};
  std::atomic<uint64_t> generation_{0};
  RwLock lock_;
};

// A cache whose keys are compared without regard to ASCII case: every key
// is lower-cased before the base operation. Entry names keep the case they
// were given, since Linux file names are case-sensitive.
template <typename T>
class CaselessAssetCache : public AssetCache<T> {
  using Base = AssetCache<T>;

public:
  using typename Base::Pointer;

  Pointer insert(const std::u16string& name, Pointer entry) override { return Base::insert(toLowerPath(name), std::move(entry)); }
  Pointer insertEntry(Pointer entry) override {
    std::u16string key = toLowerPath(entry->name());
    return Base::insert(key, std::move(entry));
  }
  Pointer create(const std::u16string& name) override { return Base::createUnder(toLowerPath(name), name); }
  bool remove(const std::u16string& name) override { return Base::remove(toLowerPath(name)); }
  Pointer find(const std::u16string& name) override { return Base::find(toLowerPath(name)); }
};

}  // namespace quarix
