#include "compiler/types/gc_memory_manager.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <gc/gc.h>

namespace quarix {
namespace {
std::atomic<int64_t> rootCount{0};

// Every writable range of every live manager, for address queries from
// other threads (a tween checks its target while code is being compiled).
std::mutex rangeLock;
std::vector<std::pair<uintptr_t, uintptr_t>> writableRanges;  // start, size
}  // namespace

GcRootingMemoryManager::~GcRootingMemoryManager() {
  // The base class frees the memory after this body: unregister first.
  std::lock_guard<std::mutex> guard(rangeLock);
  for (auto [start, size] : roots_) {
    GC_remove_roots(start, start + size);
    --rootCount;
    std::erase(writableRanges, std::pair{reinterpret_cast<uintptr_t>(start), static_cast<uintptr_t>(size)});
  }
}

uint8_t* GcRootingMemoryManager::allocateDataSection(uintptr_t size, unsigned alignment, unsigned sectionId,
                                                     llvm::StringRef sectionName, bool isReadOnly) {
  uint8_t* start = SectionMemoryManager::allocateDataSection(size, alignment, sectionId, sectionName, isReadOnly);
  if (start == nullptr || isReadOnly || size == 0) return start;
  if (!GC_is_init_called()) GC_init();
  GC_add_roots(start, start + size);
  roots_.emplace_back(start, size);
  ++rootCount;
  std::lock_guard<std::mutex> guard(rangeLock);
  writableRanges.emplace_back(reinterpret_cast<uintptr_t>(start), size);
  return start;
}

int64_t GcRootingMemoryManager::registeredRootCount() { return rootCount.load(); }

bool GcRootingMemoryManager::holdsWritableData(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::lock_guard<std::mutex> guard(rangeLock);
  return std::any_of(writableRanges.begin(), writableRanges.end(),
                     [at](const auto& range) { return at >= range.first && at - range.first < range.second; });
}

}  // namespace quarix
