/*
 * Takes sections from the shared code span and makes each non-empty writable data section a
 * collector root. The list roots_ joins both ends: allocation appends a range, and the destructor
 * tells the listener of it, then removes the root. The root count spans all managers.
 */
#include "compiler/linker/gc_memory_manager.h"

#include <atomic>

#include <gc/gc.h>

#include "compiler/linker/jit_code_arena.h"
#include "support/service_registry.h"

namespace quarix {
namespace {
std::atomic<int64_t> rootCount{0};
}  // namespace

GcRootingMemoryManager::GcRootingMemoryManager() : SectionMemoryManager(&JitCodeArena::instance()) {}

GcRootingMemoryManager::~GcRootingMemoryManager() {
  // The base class frees the memory after this body: unregister first.
  for (auto [start, size] : roots_) {
    // Looked up anew for each range, since no listener need be installed.
    if (DataSectionListener* listener = services().find<DataSectionListener>()) {
      listener->dataSectionRemoved(start, size);
    }
    GC_remove_roots(start, start + size);
    --rootCount;
  }
}

uint8_t* GcRootingMemoryManager::allocateDataSection(uintptr_t size, unsigned alignment, unsigned sectionId,
                                                     llvm::StringRef sectionName, bool isReadOnly) {
  uint8_t* start = SectionMemoryManager::allocateDataSection(size, alignment, sectionId, sectionName, isReadOnly);
  // What returns here never enters roots_, so the destructor undoes only ranges that were
  // registered.
  if (start == nullptr || isReadOnly || size == 0) return start;
  if (!GC_is_init_called()) GC_init();
  GC_add_roots(start, start + size);
  roots_.emplace_back(start, size);
  ++rootCount;
  if (DataSectionListener* listener = services().find<DataSectionListener>()) listener->dataSectionAdded(start, size);
  return start;
}

int64_t GcRootingMemoryManager::registeredRootCount() { return rootCount.load(); }

}  // namespace quarix
