#include "compiler/types/gc_memory_manager.h"

#include <atomic>

#include <gc/gc.h>

namespace quarix {
namespace {
std::atomic<int64_t> rootCount{0};
std::atomic<DataSectionListener> dataSectionListener{nullptr};
}  // namespace

void setDataSectionListener(DataSectionListener listener) { dataSectionListener = listener; }

GcRootingMemoryManager::~GcRootingMemoryManager() {
  // The base class frees the memory after this body: unregister first.
  for (auto [start, size] : roots_) {
    if (DataSectionListener listener = dataSectionListener.load()) listener(start, size, false);
    GC_remove_roots(start, start + size);
    --rootCount;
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
  if (DataSectionListener listener = dataSectionListener.load()) listener(start, size, true);
  return start;
}

int64_t GcRootingMemoryManager::registeredRootCount() { return rootCount.load(); }

}  // namespace quarix
