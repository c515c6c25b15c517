#pragma once
// The bridge between compiled code and the collector: allocation of script
// records with a finaliser that runs the nearest destructor native ("D1") of
// the record's class chain, early release ("gcfree"), root ranges, the
// script-visible collector controls and six allocation counters of our own
// (atomic, reported through gcStatistics).

#include <cstdint>

namespace quarix {

// The natives that compiled code calls.
void gcRootNative(int8_t* pointer, int32_t size);  // "gcroot"
int8_t* gcMallocNative(int32_t size);               // "gcmalloc"
void gcFreeNative(int8_t** reference);              // "gcfree"
// "gcmalloc" for a record whose class is known where it is made (INSTANCE):
// the same block, counters and header. When the class's nearest destructor
// native does nothing and the record has a layer, its end is counted as
// the collector sweeps it instead of through a queued finaliser, which
// would keep the dead record (and its finaliser entry) through one more
// collection.
int8_t* gcMallocRecordNative(int32_t size, int32_t type);
void gcCollectNative();                             // "gc_collect"
void gcCollectALittleNative();                      // "gc_collect_a_little"
void gcEnableNative();                              // "gc_enable"
void gcDisableNative();                             // "gc_disable"
int64_t gcBytesNative();                            // "gc_bytes"
int64_t privateBytesNative();                       // "private_bytes"

// The finaliser of every record from gcMallocNative.
void gcFinalizeObject(void* record, void* clientData);
// Calls the first destructor native found from the record's class towards
// its root (first bases); nothing when none is found.
void runClassDestructor(void* record);

// The counters, under the texts by which a statistics report names them.
struct GcStatistics {
  int64_t objectsAllocated;       // "Number of objects allocated"
  int64_t objectsMarkedDeleted;   // "Number of objects marked for deletion"
  int64_t objectsFinalized;       // "Number of objects finalized"
  int64_t bytesAllocated;         // "Number of object bytes allocated"
  int64_t bytesFreed;             // "Number of object bytes freed"
  int64_t bytesLeaked;            // "Number of object bytes leaked"
};
GcStatistics gcStatistics();

}  // namespace quarix
