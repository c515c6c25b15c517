#include "support/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <gc.h>
#include <gc/gc_disclaim.h>
#include <gc/gc_inline.h>
#include <gc/gc_mark.h>

#include "support/huge_page_heap.h"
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

// The thread that started the collector: finalisers run there only.
std::thread::id collectorThread;

// The compiler library and the libraries only it uses never hold a
// reference to a collected record, yet their writable data (some 7 MB, most
// of it the compiler's) would be scanned by every collection. Everything
// else keeps being scanned.
int scanLibraryData(const char* library, void*, size_t) {
  static const char* const unscanned[] = {"/libLLVM", "/libz3.", "/libicuuc.", "/libicudata.", "/libxml2."};
  if (library == nullptr) return 1;
  for (const char* name : unscanned) {
    if (std::strstr(library, name) != nullptr) return 0;
  }
  return 1;
}

// The kind of gcMallocSwept objects: scanned like ordinary objects, cleared
// when freed, with a sweep-time callback. Made by gcInit.
int sweptKind = -1;
std::atomic<GcSweepHook> sweepHook{nullptr};

// Called by the sweep for every unmarked object of the kind, live objects
// that died and free fragments alike; a fragment is all zero after its
// first word (the free-list link), so a non-zero second word marks a
// former object. 0: reclaim the memory.
int GC_CALLBACK sweptObjectEnds(void* object) {
  const void* const* words = static_cast<const void* const*>(object);
  if (words[1] == nullptr) return 0;
  if (const GcSweepHook hook = sweepHook.load(std::memory_order_relaxed)) hook(object);
  return 0;
}

// Kinds made by gcNewSweptKind. The collector's callback takes no client
// data, so each kind has its own trampoline that reads its hook here.
constexpr int kMaxSweptKinds = 4;
std::atomic<GcSweepHook> kindHooks[kMaxSweptKinds];
std::atomic<int> kindsMade{0};

template <int Slot>
int GC_CALLBACK sweptKindEnds(void* object) {
  if (const GcSweepHook hook = kindHooks[Slot].load(std::memory_order_relaxed)) hook(object);
  return 0;
}
constexpr GC_disclaim_proc kKindTrampolines[kMaxSweptKinds] = {sweptKindEnds<0>, sweptKindEnds<1>,
                                                                sweptKindEnds<2>, sweptKindEnds<3>};

}  // namespace

// The collector collects before it grows its table of finalisers. Every
// record has a finaliser, so records made and dropped in quick succession
// would force a collection each time the table filled (every few thousand
// records). The table is grown once, with collection off.
void gcPrepareForManyFinalizers() {
  static std::once_flag grown;
  std::call_once(grown, [] {
    constexpr size_t kEntries = size_t{1} << 16;
    void** probes = static_cast<void**>(std::malloc(kEntries * sizeof(void*)));
    if (probes == nullptr) return;
    GC_disable();
    size_t made = 0;
    for (; made < kEntries; ++made) {
      probes[made] = GC_MALLOC_ATOMIC(sizeof(void*));
      if (probes[made] == nullptr) break;
      GC_register_finalizer_no_order(probes[made], [](void*, void*) {}, nullptr, nullptr, nullptr);
    }
    for (size_t i = 0; i < made; ++i) {
      GC_register_finalizer_no_order(probes[i], nullptr, nullptr, nullptr, nullptr);
      GC_FREE(probes[i]);
    }
    GC_enable();
    std::free(probes);
  });
}

namespace {
// One huge page: the part of start-up's records that every program makes.
constexpr size_t kInitialHeapBytes = size_t{2} << 20;

// One thread marks. The heaps scripts make are a few tens of megabytes,
// which helper threads (one per core by default) mark no faster on a busy
// machine, while their stacks and mark stacks cost 0.5 to 3 MB and their
// wake-ups CPU at every collection; GC_MARKERS in the environment still
// overrides.
//
// The collector starts here, before any static constructor's `new` would
// start it on a heap of a few pages. Started that way it collected at once
// and again after 10 KB: each time reading every root page of the binary
// (its static data, and zeroed data the constructors had not written yet,
// each such page faulted in twice) while no record existed. The heap starts
// big enough for start-up instead (the compiler's and the runtime library's
// records), as one huge page where the kernel allows; what start-up needs
// past it (some 0.8 MB for the empty program) comes as the heap grows.
__attribute__((constructor(101))) void startTheCollector() {
  GC_set_markers_count(1);
  GC_set_dont_precollect(1);
  GC_register_has_static_roots_callback(scanLibraryData);
  GC_init();
  // Timed side by side, a 4 MB section with only its first 2 MB advised
  // started a few per cent slower than this, and one without the advice
  // slower still.
  expandHeapOnHugePages(kInitialHeapBytes, kInitialHeapBytes);
}
}  // namespace

void gcInit() {
  static std::once_flag started;
  std::call_once(started, [] {
    // Destructor natives must run on the window thread, never inside an
    // allocation on a loader or network thread.
    GC_set_finalize_on_demand(1);
    GC_init();  // a no-op once startTheCollector has run
    GC_set_warn_proc(logCollectorWarning);
    // Length descriptor plus the object size: the whole object is scanned.
    sweptKind = static_cast<int>(GC_new_kind(GC_new_free_list(), GC_DS_LENGTH, 1, 1));
    GC_register_disclaim_proc(sweptKind, sweptObjectEnds, 0);
    collectorThread = std::this_thread::get_id();
  });
}

void* gcMallocSwept(size_t size) {
  if (sweptKind < 0) gcInit();
  return GC_malloc_kind(size, sweptKind);
}

void gcSetSweepHook(GcSweepHook hook) { sweepHook.store(hook); }

int gcNewSweptKind(GcSweepHook hook) {
  if (!GC_is_init_called()) gcInit();
  const int slot = kindsMade.fetch_add(1);
  if (slot >= kMaxSweptKinds) {
    kindsMade.fetch_sub(1);
    return -1;
  }
  const int kind = static_cast<int>(GC_new_kind(GC_new_free_list(), GC_DS_LENGTH, 1, 1));
  kindHooks[slot].store(hook);
  GC_register_disclaim_proc(kind, kKindTrampolines[slot], 0);
  return kind;
}

void* gcMallocOfSweptKind(size_t size, int kind) {
  if (kind < 0) return GC_MALLOC(size);
  return GC_malloc_kind(size, kind);
}

void* gcMallocUncollectable(size_t size) { return GC_MALLOC_UNCOLLECTABLE(size); }

void gcFreeUncollectable(void* pointer) { GC_FREE(pointer); }

void* gcMallocUnscanned(size_t size) { return GC_MALLOC_ATOMIC_UNCOLLECTABLE(size); }

void gcFreeUnscanned(void* pointer) { GC_FREE(pointer); }

void gcCollect() {
  GC_gcollect();
  GC_invoke_finalizers();
}

int gcCollectALittle() { return GC_collect_a_little(); }

int gcRunFinalizers() { return GC_invoke_finalizers(); }

int gcRunDueFinalizers() {
  // A finaliser may allocate a record itself: no second round inside it.
  static thread_local bool running = false;
  if (running || !GC_should_invoke_finalizers() || std::this_thread::get_id() != collectorThread) return 0;
  running = true;
  const int count = GC_invoke_finalizers();
  running = false;
  return count;
}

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
