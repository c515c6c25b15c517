#pragma once
// A process-wide free list of collected records (script strings, VAR boxes):
// released records wait here to be handed out again instead of being
// allocated and registered for finalisation anew.
//
// The free list's storage is on the collected heap and the pool itself must
// live in static storage (a root), so pooled records stay reachable and are
// never reclaimed. The list is never trimmed.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include <gc/gc_allocator.h>

#include "support/pointer_set.h"
#include "support/spin_lock.h"

namespace quarix {

// The statistics group under which the pools' counters are reported.
inline constexpr const char* kPoolStatisticsGroup = "glimmerdesk";

// The three statistics of a pool.
struct PoolCounts {
  uint64_t allocated = 0;  // records made new
  uint64_t finalized = 0;  // records the collector reclaimed
  uint64_t recycled = 0;   // records handed out again from the free list
};

template <typename Record>
class RecyclePool {
public:
  RecyclePool() = default;
  RecyclePool(const RecyclePool&) = delete;
  RecyclePool& operator=(const RecyclePool&) = delete;

  // The most recently released record, or null when the list is empty.
  Record* take() {
    std::lock_guard hold(lock_);
    if (free_.empty()) return nullptr;
    Record* record = free_.back();
    free_.pop_back();
    pooled_.erase(record);
    recycled_.fetch_add(1, std::memory_order_relaxed);
    return record;
  }

  // Appends the record to the free list. False, and nothing changes, when it
  // is already there: a second release must not let two owners take it.
  bool give(Record* record) {
    return give(record, [](Record*) {});
  }

  // The same, running prepare(record) under the pool's lock just before the
  // record joins the list (and not at all for a second release), so no other
  // thread can take it half prepared.
  template <typename Prepare>
  bool give(Record* record, Prepare&& prepare) {
    std::lock_guard hold(lock_);
    if (!pooled_.insert(record)) return false;  // already in the list
    prepare(record);
    free_.push_back(record);
    return true;
  }

  void countAllocated() { allocated_.fetch_add(1, std::memory_order_relaxed); }
  void countFinalized() { finalized_.fetch_add(1, std::memory_order_relaxed); }

  PoolCounts counts() const {
    return {allocated_.load(std::memory_order_relaxed), finalized_.load(std::memory_order_relaxed),
            recycled_.load(std::memory_order_relaxed)};
  }

  size_t freeCount() {
    std::lock_guard hold(lock_);
    return free_.size();
  }

private:
  // Every take and release holds it for a few instructions only; it is
  // exclusive, like a write lock, for both.
  SpinLock lock_;
  std::vector<Record*, gc_allocator<Record*>> free_;
  // Membership of the free list for the double-release check. It is
  // ordinary memory; the free list is what keeps the records alive.
  PointerSet pooled_;
  std::atomic<uint64_t> allocated_{0};
  std::atomic<uint64_t> finalized_{0};
  std::atomic<uint64_t> recycled_{0};
};

// A pool made on first use in static storage and never destroyed, so records
// released during exit still find it and its free list stays a root.
template <typename Record>
[[gnu::noinline]] RecyclePool<Record>* makeStaticRecyclePool() {
  alignas(RecyclePool<Record>) static unsigned char storage[sizeof(RecyclePool<Record>)];
  return new (storage) RecyclePool<Record>();
}

// Every take and release passes here: only the guard test stays inline.
template <typename Record>
inline RecyclePool<Record>& staticRecyclePool() {
  static RecyclePool<Record>* const pool = makeStaticRecyclePool<Record>();
  return *pool;
}

}  // namespace quarix
