#include "compiler/types/worker_heap.h"

#include <dlfcn.h>
#include <gc/gc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace quarix {
namespace {

using NewFunction = void* (*)(std::size_t);
using DeleteFunction = void (*)(void*);

// What `new` and `delete` were before these: the collector's, in the
// engine; the C++ library's in a program that does not use the collector
// for them.
struct Next {
  NewFunction single = nullptr;
  NewFunction array = nullptr;
  DeleteFunction release = nullptr;
  DeleteFunction releaseArray = nullptr;
  // True when they allocate on the collector's heap. Otherwise (the C++
  // library's, or a sanitizer's) every thread keeps them: they have no
  // lock to wait on, and a sanitizer must see each block freed the way it
  // was allocated.
  bool collected = false;
};

Next nextFunctions;
std::atomic<bool> nextKnown{false};

// Apart from next(), so that the common path stays a few instructions.
__attribute__((noinline)) const Next& findNext() {
  static const bool found = [] {
    Next& next = nextFunctions;
    next.single = reinterpret_cast<NewFunction>(dlsym(RTLD_NEXT, "_Znwm"));
    next.array = reinterpret_cast<NewFunction>(dlsym(RTLD_NEXT, "_Znam"));
    next.release = reinterpret_cast<DeleteFunction>(dlsym(RTLD_NEXT, "_ZdlPv"));
    next.releaseArray = reinterpret_cast<DeleteFunction>(dlsym(RTLD_NEXT, "_ZdaPv"));
    if (next.single != nullptr && next.release != nullptr) {
      void* probe = next.single(16);
      next.collected = GC_is_init_called() && GC_base(probe) != nullptr;
      next.release(probe);
    }
    nextKnown.store(true, std::memory_order_release);
    return true;
  }();
  (void)found;
  return nextFunctions;
}

inline const Next& next() {
  if (nextKnown.load(std::memory_order_acquire)) [[likely]] return nextFunctions;
  return findNext();
}

// Only ever set where next().collected. Initial-exec: read on every `new`,
// and the engine is one executable.
__attribute__((tls_model("initial-exec"))) thread_local bool systemHeap = false;
std::atomic<bool> systemHeapUsed{false};

void* systemAllocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// The common case, every thread but the workers, in as few steps as can be:
// every `new` and `delete` of the engine comes through here.
inline void* allocate(std::size_t size, NewFunction Next::*which) {
  if (!systemHeap) {
    if (NewFunction nextFunction = next().*which) {
      void* block = nextFunction(size);
      if (block == nullptr) throw std::bad_alloc();
      return block;
    }
  }
  return systemAllocate(size);
}

inline void release(void* block, DeleteFunction Next::*which) {
  if (block == nullptr) return;
  // Set only where the next functions are the collector's, which then
  // knows its own blocks.
  if (systemHeapUsed.load(std::memory_order_relaxed) && GC_base(block) == nullptr) {
    std::free(block);
    return;
  }
  if (DeleteFunction nextFunction = next().*which) {
    nextFunction(block);
    return;
  }
  std::free(block);
}

}  // namespace

void useSystemHeapOnThisThread() {
  // Another heap has no lock to wait on, and a sanitizer's must see each
  // block freed the way it was allocated.
  if (!next().collected) return;
  // Before the thread's first block: a block passes to another thread only
  // through something that orders the two.
  systemHeapUsed.store(true, std::memory_order_release);
  systemHeap = true;
}

}  // namespace quarix

void* operator new(std::size_t size) { return quarix::allocate(size, &quarix::Next::single); }
void* operator new[](std::size_t size) { return quarix::allocate(size, &quarix::Next::array); }
void operator delete(void* block) noexcept { quarix::release(block, &quarix::Next::release); }
void operator delete[](void* block) noexcept { quarix::release(block, &quarix::Next::releaseArray); }
void operator delete(void* block, std::size_t) noexcept { quarix::release(block, &quarix::Next::release); }
void operator delete[](void* block, std::size_t) noexcept { quarix::release(block, &quarix::Next::releaseArray); }
