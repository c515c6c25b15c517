#include "support/memory.h"

#include <cstdlib>
#include <mutex>

#include <gc.h>

#include "support/log.h"

namespace quarix {

void* trackedMalloc(size_t size, const char* /*sourceFile*/, int /*line*/) { return std::malloc(size); }

void* trackedRealloc(void* pointer, size_t size, const char* /*sourceFile*/, int /*line*/) {
  return std::realloc(pointer, size);
}

void trackedFree(void* pointer, const char* /*sourceFile*/, int /*line*/) { std::free(pointer); }

void* trackedCalloc(size_t count, size_t size, const char* /*sourceFile*/, int /*line*/) {
  return std::calloc(count, size);
}

void* trackedNew(size_t size, const char* /*sourceFile*/, int /*line*/) { return GC_MALLOC(size); }

void trackedDelete(void* pointer, const char* /*sourceFile*/, int /*line*/) { GC_FREE(pointer); }

namespace {

void logCollectorWarning(char* format, GC_word argument) { gcWarningToLog(format, argument); }

}  // namespace

void gcInit() {
  static std::once_flag started;
  std::call_once(started, [] {
    GC_set_dont_expand(1);
    // Destructor natives must run on the window thread, never inside an
    // allocation on a loader or network thread.
    GC_set_finalize_on_demand(1);
    GC_init();
    GC_set_warn_proc(logCollectorWarning);
  });
}

void* gcMallocUncollectable(size_t size) { return GC_MALLOC_UNCOLLECTABLE(size); }

void gcCollect() {
  GC_gcollect();
  GC_invoke_finalizers();
}

int gcCollectALittle() { return GC_collect_a_little(); }

int gcRunFinalizers() { return GC_invoke_finalizers(); }

size_t gcObjectSize(const void* pointer) { return pointer ? GC_size(pointer) : 0; }

void gcAddRoots(void* pointer, size_t size) {
  if (!GC_is_init_called()) gcInit();
  char* begin = static_cast<char*>(pointer);
  GC_add_roots(begin, begin + size);
}

void gcRegisterFinalizer(void* object, GcFinalizer function) {
  GC_register_finalizer_no_order(object, function, nullptr, nullptr, nullptr);
}

void gcEnable() { GC_enable(); }

void gcDisable() { GC_disable(); }

uint64_t gcTotalBytes() { return static_cast<uint64_t>(GC_get_total_bytes()); }

}  // namespace quarix
