#include "support/scanned_new.h"

#include <cstdint>
#include <cstring>
#include <new>

#include <gc.h>

#include "support/spin_lock.h"

namespace quarix {
namespace {

constexpr size_t kGranule = 16;  // the alignment `new` promises
constexpr size_t kLargestSmall = 256;
constexpr size_t kClassCount = kLargestSmall / kGranule;
// One heap block of the collector's: it adds a byte to every object it
// allocates (interior pointers), so asking for the whole block would take two.
constexpr size_t kBlockBytes = 4096 - kGranule;
constexpr uint64_t kBlockMagic = 0x7363616e6e656421;  // "scanned!"

// The first granule of each block: a cell never starts at a block's base,
// which tells cells from large objects (those start at their base).
struct BlockHeader {
  uint64_t magic;
  uint64_t cellBytes;
};
static_assert(sizeof(BlockHeader) == kGranule);

struct FreeCell {
  FreeCell* next;
};

struct SizeClass {
  FreeCell* freeCells = nullptr;
  char* unused = nullptr;  // the untouched tail of the class's newest block
  char* unusedEnd = nullptr;
};

// Constant-initialised: `new` runs in the constructors of libraries loaded
// before this one's.
struct Heap {
  SpinLock lock;
  SizeClass classes[kClassCount];
};
constinit Heap heap;

constexpr size_t classOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
constexpr size_t cellBytesOf(size_t sizeClass) { return (sizeClass + 1) * kGranule; }

void* takeCell(SizeClass& sizeClass, size_t cellBytes) {
  if (FreeCell* cell = sizeClass.freeCells) {
    sizeClass.freeCells = cell->next;
    cell->next = nullptr;  // cells are handed out cleared
    return cell;
  }
  if (sizeClass.unused != sizeClass.unusedEnd) {
    void* cell = sizeClass.unused;
    sizeClass.unused += cellBytes;
    return cell;
  }
  return nullptr;
}

void* newSmall(size_t size) {
  const size_t index = classOf(size);
  const size_t cellBytes = cellBytesOf(index);
  SizeClass& sizeClass = heap.classes[index];
  heap.lock.lock();
  void* cell = takeCell(sizeClass, cellBytes);
  heap.lock.unlock();
  if (cell != nullptr) return cell;

  // A new block, taken outside the lock: the collector may log a warning,
  // and logging makes C++ objects.
  auto* block = static_cast<BlockHeader*>(GC_MALLOC_UNCOLLECTABLE(kBlockBytes));
  if (block == nullptr) return nullptr;
  block->magic = kBlockMagic;
  block->cellBytes = cellBytes;
  char* first = reinterpret_cast<char*>(block) + sizeof(BlockHeader);
  const size_t cells = (kBlockBytes - sizeof(BlockHeader)) / cellBytes;
  heap.lock.lock();
  // Another thread may have added a block meanwhile; its unused tail, if
  // any, is left unused.
  sizeClass.unused = first + cellBytes;
  sizeClass.unusedEnd = first + cells * cellBytes;
  heap.lock.unlock();
  return first;
}

void* newOrThrow(size_t size) {
  void* memory = scannedNew(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

size_t scannedNewCellBytes(size_t size) { return size <= kLargestSmall ? cellBytesOf(classOf(size)) : size; }

void* scannedNew(size_t size) {
  if (size <= kLargestSmall) return newSmall(size);
  return GC_MALLOC_UNCOLLECTABLE(size);
}

void scannedDelete(void* pointer) {
  if (pointer == nullptr) return;
  void* base = GC_base(pointer);
  // Not the collector's memory at all: nothing `new` made here (freeing it
  // would corrupt the collector's heap), so it is left alone.
  if (base == nullptr) return;
  if (base == pointer) {
    GC_FREE(pointer);
    return;
  }
  auto* block = static_cast<BlockHeader*>(base);
  if (block->magic != kBlockMagic) return;  // an address inside some other object
  const size_t cellBytes = block->cellBytes;
  std::memset(pointer, 0, cellBytes);
  SizeClass& sizeClass = heap.classes[classOf(cellBytes)];
  auto* cell = static_cast<FreeCell*>(pointer);
  heap.lock.lock();
  cell->next = sizeClass.freeCells;
  sizeClass.freeCells = cell;
  heap.lock.unlock();
}

}  // namespace quarix

void* operator new(size_t size) { return quarix::newOrThrow(size); }
void* operator new[](size_t size) { return quarix::newOrThrow(size); }
void operator delete(void* pointer) noexcept { quarix::scannedDelete(pointer); }
void operator delete[](void* pointer) noexcept { quarix::scannedDelete(pointer); }
void operator delete(void* pointer, size_t) noexcept { quarix::scannedDelete(pointer); }
void operator delete[](void* pointer, size_t) noexcept { quarix::scannedDelete(pointer); }

// The collector's C++ allocator (gc_allocator.h) reports a failed allocation
// through this; it is defined here, so that the collector's C++ library (whose
// operators these replace) is not loaded for it alone.
void GC_throw_bad_alloc() { throw std::bad_alloc(); }
