#include "support/scanned_new.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <gc.h>

#include "support/spin_lock.h"
#include "support/system_heap_threads.h"

namespace quarix {
namespace {

constexpr size_t kGranule = 16;  // the alignment `new` promises
constexpr size_t kLargestSmall = 256;
constexpr size_t kClassCount = kLargestSmall / kGranule;
// A size class takes a block of 4 KB at a time; blocks come sixteen at once
// in one collector object (a group), since the collector's search for free
// heap blocks cost more than the cells of a block. The collector adds a byte
// to every object it allocates (interior pointers), so a group asks for a
// granule less than sixteen blocks, and its last block is that much shorter.
constexpr size_t kBlockBytes = 4096;
constexpr size_t kBlocksPerGroup = 16;
constexpr size_t kGroupBytes = kBlocksPerGroup * kBlockBytes - kGranule;
constexpr uint64_t kBlockMagic = 0x7363616e6e656421;  // "scanned!"

// The first granule of each block: a cell never starts at a group's base,
// which tells cells from large objects (those start at their base), and a
// cell's block is found from its offset in the group.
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
  char* spareBlocks = nullptr;  // the blocks of the newest group not yet given to a class
  char* spareEnd = nullptr;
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

// Gives the class a block and returns its first cell. Called with the lock
// held, and returns with it held; a new group is taken outside it (the
// collector may log a warning, and logging makes C++ objects).
void* addBlock(SizeClass& sizeClass, size_t cellBytes) {
  if (heap.spareBlocks == heap.spareEnd) {
    heap.lock.unlock();
    char* group = static_cast<char*>(GC_MALLOC_UNCOLLECTABLE(kGroupBytes));
    heap.lock.lock();
    if (group == nullptr) return nullptr;
    // Another thread may have taken a group meanwhile; the rest of its
    // blocks, if any, are left unused.
    heap.spareBlocks = group;
    heap.spareEnd = group + kGroupBytes;
    // A class that got a block meanwhile serves from it.
    if (void* cell = takeCell(sizeClass, cellBytes)) return cell;
  }
  char* block = heap.spareBlocks;
  char* blockEnd = std::min(block + kBlockBytes, heap.spareEnd);
  heap.spareBlocks = blockEnd;
  auto* header = reinterpret_cast<BlockHeader*>(block);
  header->magic = kBlockMagic;
  header->cellBytes = cellBytes;
  char* first = block + sizeof(BlockHeader);
  const size_t cells = static_cast<size_t>(blockEnd - first) / cellBytes;
  sizeClass.unused = first + cellBytes;
  sizeClass.unusedEnd = first + cells * cellBytes;
  return first;
}

void* newSmall(size_t size) {
  const size_t index = classOf(size);
  const size_t cellBytes = cellBytesOf(index);
  SizeClass& sizeClass = heap.classes[index];
  heap.lock.lock();
  void* cell = takeCell(sizeClass, cellBytes);
  if (cell == nullptr) cell = addBlock(sizeClass, cellBytes);
  heap.lock.unlock();
  return cell;
}

void* newOrThrow(size_t size) {
  void* memory = systemHeapOnThisThread() ? std::malloc(size == 0 ? 1 : size) : scannedNew(size);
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
  // Not the collector's memory: the system heap's, when a thread takes it
  // (system_heap_threads.h); otherwise nothing `new` made here, and it is
  // left alone.
  if (base == nullptr) {
    if (systemHeapUsedAnywhere()) std::free(pointer);
    return;
  }
  if (base == pointer) {
    GC_FREE(pointer);
    return;
  }
  const auto offset = static_cast<size_t>(static_cast<char*>(pointer) - static_cast<char*>(base));
  auto* block = reinterpret_cast<BlockHeader*>(static_cast<char*>(base) + (offset & ~(kBlockBytes - 1)));
  if (offset >= kGroupBytes || block->magic != kBlockMagic) return;  // inside some other object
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
