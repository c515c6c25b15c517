#include "objects/core/rt_gc.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <gc/gc.h>

#include "script/record_layouts.h"
#include "objects/core/object_natives.h"
#include "objects/core/script_host.h"
#include "support/log.h"
#include "support/memory.h"

namespace quarix {

namespace {

constexpr const char* kSourceFile = "objects\\rt_gc";

// Below the collector's first forced collection for a full finaliser table.
constexpr int64_t kManyRecords = 2048;

struct Counters {
  std::atomic<int64_t> objectsAllocated{0};
  std::atomic<int64_t> objectsMarkedDeleted{0};
  std::atomic<int64_t> objectsFinalized{0};
  std::atomic<int64_t> bytesAllocated{0};
  std::atomic<int64_t> bytesFreed{0};
  std::atomic<int64_t> bytesLeaked{0};
};
Counters counters;

using DestructorNative = void (*)(void* record);

// Resident anonymous memory: the pages only this process holds.
int64_t residentPrivateBytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long long kilobytes = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "RssAnon: %lld kB", &kilobytes) == 1) break;
  }
  std::fclose(status);
  return static_cast<int64_t>(kilobytes) * 1024;
}

// The destructor native that runClassDestructor would call for the class.
void* nearestDestructor(ScriptLayerHost& layer, int32_t type) {
  const TypeDescriptor* descriptor = layer.typeDescriptor(type);
  // Bounded walk: a malformed chain cannot loop for ever.
  for (int depth = 0; descriptor != nullptr && descriptor->kind == TypeKind::klass && depth < 256; ++depth) {
    if (descriptor->destructorNative != nullptr) return descriptor->destructorNative;
    descriptor = descriptor->bases.empty() ? nullptr : descriptor->bases.front();
  }
  return nullptr;
}

// Counts the allocation of a block of the given size.
void countAllocation(void* block) {
  const auto bytes = static_cast<int64_t>(gcObjectSize(block));
  // Records coming in numbers: the finaliser table gets room for them.
  if (counters.objectsAllocated.fetch_add(1, std::memory_order_relaxed) == kManyRecords) gcPrepareForManyFinalizers();
  counters.bytesAllocated.fetch_add(bytes, std::memory_order_relaxed);
  counters.bytesLeaked.fetch_add(bytes, std::memory_order_relaxed);
}

// The end of a record whose destructor does nothing, as gcFinalizeObject
// counts it. Runs inside the collector's sweep: counters only.
void sweptRecordEnds(void* record) {
  counters.objectsFinalized.fetch_add(1, std::memory_order_relaxed);
  counters.bytesLeaked.fetch_sub(static_cast<int64_t>(gcObjectSize(record)), std::memory_order_relaxed);
}

}  // namespace

void gcRootNative(int8_t* pointer, int32_t size) {
  if (pointer == nullptr || size <= 0) return;
  gcAddRoots(pointer, static_cast<size_t>(size));
}

int8_t* gcMallocNative(int32_t size) {
  // Records that became unreachable are finalised here too, so that a run
  // without a main loop does not keep them all.
  gcRunDueFinalizers();
  void* block = size >= 0 ? trackedNew(static_cast<size_t>(size), kSourceFile) : nullptr;
  countAllocation(block);
  if (block == nullptr) return nullptr;
  // The header is valid from the start: an INSTANCE attaches its object to
  // its owner before the constructors run, and attaching reads the layer.
  if (static_cast<size_t>(size) >= sizeof(ObjectHeaderLayout)) initObjectHeader(block);
  gcRegisterFinalizer(block, gcFinalizeObject);
  return static_cast<int8_t*>(block);
}

int8_t* gcMallocRecordNative(int32_t size, int32_t type) {
  void* layer = runningLayer();
  ScriptLayerHost* host = layerHostOf(layer);
  // The sweep tells a record from a free fragment by its LAYER word, so
  // only records with a layer and a whole header go this way.
  if (host == nullptr || size < static_cast<int32_t>(sizeof(ObjectHeaderLayout))) return gcMallocNative(size);
  void* destructor = nearestDestructor(*host, type);
  if (destructor != nullptr && destructor != reinterpret_cast<void*>(&objectDestructor)) return gcMallocNative(size);
  gcRunDueFinalizers();
  static const bool hooked = (gcSetSweepHook(sweptRecordEnds), true);
  (void)hooked;
  void* block = gcMallocSwept(static_cast<size_t>(size));
  countAllocation(block);
  if (block == nullptr) return nullptr;
  initObjectHeaderOfLayer(block, layer);
  return static_cast<int8_t*>(block);
}

void gcFreeNative(int8_t** reference) {
  if (reference == nullptr || *reference == nullptr) return;
  void* record = *reference;
  counters.objectsMarkedDeleted.fetch_add(1, std::memory_order_relaxed);
  counters.bytesFreed.fetch_add(static_cast<int64_t>(gcObjectSize(record)), std::memory_order_relaxed);
  if (ScriptLayerHost* layer = layerHostOf(static_cast<ObjectHeaderLayout*>(record)->layer)) {
    layer->removeTweensOf(record);
    layer->removeObject(record);
  }
  // The block stays until the collector finds it unreachable.
  *reference = nullptr;
}

void gcFinalizeObject(void* record, void*) {
  if (record == nullptr) return;
  counters.objectsFinalized.fetch_add(1, std::memory_order_relaxed);
  counters.bytesLeaked.fetch_sub(static_cast<int64_t>(gcObjectSize(record)), std::memory_order_relaxed);
  if (static_cast<ObjectHeaderLayout*>(record)->layer != nullptr) runClassDestructor(record);
}

void runClassDestructor(void* record) {
  const auto* header = static_cast<ObjectHeaderLayout*>(record);
  ScriptLayerHost* layer = layerHostOf(header->layer);
  if (layer == nullptr) return;
  if (void* destructor = nearestDestructor(*layer, header->type)) reinterpret_cast<DestructorNative>(destructor)(record);
}

void gcCollectNative() {
  logPrintf(kLogVerbose, "collect.");
  gcCollect();
}

void gcCollectALittleNative() {
  logPrintf(kLogVerbose, "collect a little.");
  gcCollectALittle();
}

void gcEnableNative() {
  if (!GC_is_disabled()) return;
  logPrintf(kLogVerbose, "gc enabled.");
  gcEnable();
}

void gcDisableNative() {
  if (GC_is_disabled()) return;
  logPrintf(kLogVerbose, "gc disabled.");
  gcDisable();
}

int64_t gcBytesNative() { return static_cast<int64_t>(gcTotalBytes()); }

int64_t privateBytesNative() { return residentPrivateBytes(); }

GcStatistics gcStatistics() {
  return GcStatistics{
      counters.objectsAllocated.load(), counters.objectsMarkedDeleted.load(), counters.objectsFinalized.load(),
      counters.bytesAllocated.load(),   counters.bytesFreed.load(),           counters.bytesLeaked.load(),
  };
}

}  // namespace quarix
