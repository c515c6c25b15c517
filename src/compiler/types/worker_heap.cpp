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

const Next& next() {
  static const Next found = [] {
    Next next;
    next.single = reinterpret_cast<NewFunction>(dlsym(RTLD_NEXT, "_Znwm"));
    next.array = reinterpret_cast<NewFunction>(dlsym(RTLD_NEXT, "_Znam"));
    next.release = reinterpret_cast<DeleteFunction>(dlsym(RTLD_NEXT, "_ZdlPv"));
    next.releaseArray = reinterpret_cast<DeleteFunction>(dlsym(RTLD_NEXT, "_ZdaPv"));
    if (next.single != nullptr && next.release != nullptr) {
      void* probe = next.single(16);
      next.collected = GC_is_init_called() && GC_base(probe) != nullptr;
      next.release(probe);
    }
    return next;
  }();
  return found;
}

thread_local bool systemHeap = false;
std::atomic<bool> systemHeapUsed{false};

void* systemAllocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* allocate(std::size_t size, NewFunction nextFunction) {
  if (nextFunction == nullptr || (systemHeap && next().collected)) return systemAllocate(size);
  void* block = nextFunction(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void release(void* block, DeleteFunction nextFunction) {
  if (block == nullptr) return;
  if (nextFunction == nullptr ||
      (systemHeapUsed.load(std::memory_order_acquire) && next().collected && GC_base(block) == nullptr)) {
    std::free(block);
    return;
  }
  nextFunction(block);
}

}  // namespace

void useSystemHeapOnThisThread() {
  systemHeapUsed.store(true, std::memory_order_release);
  systemHeap = true;
}

}  // namespace quarix

void* operator new(std::size_t size) { return quarix::allocate(size, quarix::next().single); }
void* operator new[](std::size_t size) { return quarix::allocate(size, quarix::next().array); }
void operator delete(void* block) noexcept { quarix::release(block, quarix::next().release); }
void operator delete[](void* block) noexcept { quarix::release(block, quarix::next().releaseArray); }
void operator delete(void* block, std::size_t) noexcept { quarix::release(block, quarix::next().release); }
void operator delete[](void* block, std::size_t) noexcept { quarix::release(block, quarix::next().releaseArray); }
