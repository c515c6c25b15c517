// Binds an entry of a library the engine binary does not load at start: on
// the first call through it, the library is loaded and the entry's slot
// filled, so later calls jump straight to the library.
#include "platform/linux/deferred/deferred_binder.h"

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const char* what, const char* file, const char* detail) {
  std::fprintf(stderr, "%s '%s' cannot be loaded: %s\n", what, file, detail != nullptr ? detail : "unknown error");
  std::fflush(stderr);
  _exit(127);
}

void* libraryHandle(DeferredLibrary& library) {
  std::atomic_ref<void*> handle(library.handle);
  if (void* loaded = handle.load(std::memory_order_acquire)) return loaded;
  // Two threads may both get here: dlopen returns the one handle to both.
  void* opened = dlopen(library.file, RTLD_NOW | RTLD_LOCAL);
  if (opened == nullptr) refuse("the library", library.file, dlerror());
  handle.store(opened, std::memory_order_release);
  return opened;
}

}  // namespace

extern "C" void* quarix_bind_deferred_entry(DeferredEntry* entry) {
  void* address = dlsym(libraryHandle(*entry->library), entry->name);
  if (address == nullptr) refuse("the entry point", entry->name, dlerror());
  std::atomic_ref<void*>(entry->slot).store(address, std::memory_order_release);
  return address;
}
