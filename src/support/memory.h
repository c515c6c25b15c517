#pragma once
// The engine's two allocation families.
//
// Tracked allocation: malloc/calloc/realloc/free that also take the calling
// source file's name (its path under src/ without extension, e.g.
// "support\\zip") and a line, so allocations can be attributed. The extra
// arguments are accepted and otherwise unused. Memory from trackedMalloc,
// trackedRealloc and trackedCalloc is not scanned by the collector: it must
// never hold the only reference to a collected object.
//
// Collector wrappers: a small fixed interface over the conservative collector.

#include <cstddef>
#include <cstdint>

namespace quarix {

void* trackedMalloc(size_t size, const char* sourceFile, int line = 0);
void* trackedRealloc(void* pointer, size_t size, const char* sourceFile, int line = 0);
void trackedFree(void* pointer, const char* sourceFile, int line = 0);
void* trackedCalloc(size_t count, size_t size, const char* sourceFile, int line = 0);
// A cleared, collected allocation: freed by the collector once unreachable,
// or at once by trackedDelete.
void* trackedNew(size_t size, const char* sourceFile, int line = 0);
void trackedDelete(void* pointer, const char* sourceFile, int line = 0);

// Starts the collector once per process (later calls do nothing): the heap
// grows as the collector sees fit, finalisers run only when asked for
// (gcRunFinalizers, and after gcCollect), warnings go to the log at level 12.
// Call on the main thread before any collected allocation.
void gcInit();

// Memory the collector scans for references but never frees by itself;
// give it back with gcFreeUncollectable (null is ignored).
void* gcMallocUncollectable(size_t size);
void gcFreeUncollectable(void* pointer);
// Memory of the collector's heap that it neither scans nor clears nor frees
// by itself: it must never hold the only reference to a collected object.
// Null when the collector has no memory; give it back with gcFreeUnscanned.
void* gcMallocUnscanned(size_t size);
void gcFreeUnscanned(void* pointer);

// A full collection, then the finalisers that became due.
void gcCollect();
// One increment of collection; non-zero while a collection is in progress.
int gcCollectALittle();
// Makes room for many finalisers at once (once per process; later calls do
// nothing): the collector would otherwise force a collection every time its
// finaliser table fills. Record allocation calls it when records start to
// come in numbers.
void gcPrepareForManyFinalizers();

// Runs the finalisers that are due; the number run. The main loop calls this
// once per turn on the window thread.
int gcRunFinalizers();
// The same, but only on the thread that started the collector (the window
// thread) and never from inside a finaliser; elsewhere it does nothing and
// returns 0. Record allocation calls it, so a run without a main loop
// (no window) still finalises and frees what it no longer reaches.
int gcRunDueFinalizers();

// The byte size of a collector object; 0 for null.
size_t gcObjectSize(const void* pointer);

// Registers [pointer, pointer + size) as a root range (starting the collector
// first when needed).
void gcAddRoots(void* pointer, size_t size);

using GcFinalizer = void (*)(void* object, void* clientData);
// The function runs once the object is unreachable. No-order finalisation, so
// objects in a cycle are collected.
void gcRegisterFinalizer(void* object, GcFinalizer function);

// Collected, scanned, cleared allocation for objects that need no finaliser
// queued for them, only a note of their end: the collector calls the hook
// (gcSetSweepHook) for each such object while it sweeps it away, before the
// memory is reused. Objects must set their second word to non-zero at once
// and keep it so: the sweep also passes free fragments (second word 0),
// which the hook is not called for. Null when the collector has no memory.
void* gcMallocSwept(size_t size);
// The hook runs on whichever thread sweeps (any allocating thread), inside
// the collector's lock: it must not allocate, lock or touch other collected
// objects. Set it once before the first gcMallocSwept.
using GcSweepHook = void (*)(void* object);
void gcSetSweepHook(GcSweepHook hook);

// A further kind of swept objects with a hook of its own (a few per process;
// -1 when none is left). Unlike gcSetSweepHook's, this hook is called for
// every unmarked object of the kind, free fragments included (all zero after
// their first word, the free-list link): the hook tells its former objects
// from fragments by their layout. Same rules otherwise: it runs inside the
// sweep, under the collector's lock, and must not allocate or lock.
int gcNewSweptKind(GcSweepHook hook);
// A cleared, scanned object of such a kind (an ordinary collected object for
// kind -1); null when the collector has no memory.
void* gcMallocOfSweptKind(size_t size, int kind);

// Collection runs only while the disable count is 0.
void gcEnable();   // decrements the count
void gcDisable();  // increments the count

// Collection off while it lives (pauses nest): for work that allocates much
// and frees almost nothing the collector could take, where collections
// would only mark the growing heap again and again.
class CollectionPause {
public:
  CollectionPause() { gcDisable(); }
  ~CollectionPause() { gcEnable(); }
  CollectionPause(const CollectionPause&) = delete;
  CollectionPause& operator=(const CollectionPause&) = delete;
};

// All bytes the collector has allocated so far.
uint64_t gcTotalBytes();

}  // namespace quarix
