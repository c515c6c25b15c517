#include "objects/rt_gc.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <gc/gc.h>

#include "compiler/types/record_layouts.h"
#include "objects/object_natives.h"
#include "objects/script_host.h"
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
  const auto bytes = static_cast<int64_t>(gcObjectSize(block));
  // Records coming in numbers: the finaliser table gets room for them.
  if (counters.objectsAllocated.fetch_add(1, std::memory_order_relaxed) == kManyRecords) gcPrepareForManyFinalizers();
  counters.bytesAllocated.fetch_add(bytes, std::memory_order_relaxed);
  counters.bytesLeaked.fetch_add(bytes, std::memory_order_relaxed);
  if (block == nullptr) return nullptr;
  // The header is valid from the start: an INSTANCE attaches its object to
  // its owner before the constructors run, and attaching reads the layer.
  if (static_cast<size_t>(size) >= sizeof(ObjectHeaderLayout)) initObjectHeader(block);
  gcRegisterFinalizer(block, gcFinalizeObject);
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
  const TypeDescriptor* descriptor = layer->typeDescriptor(header->type);
  // Bounded walk: a malformed chain cannot loop for ever.
  for (int depth = 0; descriptor != nullptr && descriptor->kind == TypeKind::klass && depth < 256; ++depth) {
    if (descriptor->destructorNative != nullptr) {
      reinterpret_cast<DestructorNative>(descriptor->destructorNative)(record);
      return;
    }
    descriptor = descriptor->bases.empty() ? nullptr : descriptor->bases.front();
  }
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
