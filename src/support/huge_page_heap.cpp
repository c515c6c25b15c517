#include "support/huge_page_heap.h"

#include <cstdint>

#include <gc.h>
#include <sys/mman.h>

namespace quarix {
namespace {

constexpr uintptr_t kHugePageBytes = uintptr_t{2} << 20;
// Higher gaps the size of the section, held while it is mapped. A process
// at start has a handful; past this many the heap just grows as usual.
constexpr int kMaxHeldGaps = 8;

uintptr_t alignUp(uintptr_t address) { return (address + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }

void* reserve(size_t bytes) {
  void* at = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return at == MAP_FAILED ? nullptr : at;
}

void release(void* at, size_t bytes) {
  if (at != nullptr && bytes != 0) munmap(at, bytes);
}

// Reservations that make the collector's next section of `bytes` land on a
// 2 MB boundary: the kernel puts a mapping at the top of the highest free
// gap that holds it, so a gap of exactly `bytes` is cut on a boundary and
// every higher gap that would hold the section is held until it is mapped.
class AlignedGap {
 public:
  explicit AlignedGap(size_t bytes) : bytes_(bytes) {
    around_ = reserve(bytes + kHugePageBytes);
    if (around_ == nullptr) return;
    const uintptr_t start = alignUp(reinterpret_cast<uintptr_t>(around_));
    gap_ = reinterpret_cast<void*>(start);
    release(gap_, bytes);
    for (int i = 0; i < kMaxHeldGaps; ++i) {
      void* next = reserve(bytes);
      if (next == nullptr) break;
      if (next == gap_) {
        release(next, bytes);
        return;
      }
      held_[heldCount_++] = next;
    }
    gap_ = nullptr;  // no way found to the cut gap
  }
  AlignedGap(const AlignedGap&) = delete;
  AlignedGap& operator=(const AlignedGap&) = delete;
  ~AlignedGap() {
    for (int i = 0; i < heldCount_; ++i) release(held_[i], bytes_);
    if (around_ == nullptr) return;
    // What was reserved around the gap, below and above it.
    const uintptr_t low = reinterpret_cast<uintptr_t>(around_);
    const uintptr_t start = alignUp(low);
    release(around_, start - low);
    release(reinterpret_cast<void*>(start + bytes_), low + bytes_ + kHugePageBytes - (start + bytes_));
  }

  void* gap() const { return gap_; }

 private:
  size_t bytes_;
  void* around_ = nullptr;
  void* gap_ = nullptr;
  void* held_[kMaxHeldGaps] = {};
  int heldCount_ = 0;
};

}  // namespace

bool expandHeapOnHugePages(size_t bytes, size_t advised) {
  void* section = nullptr;
  {
    AlignedGap gap(bytes);
    if (!GC_expand_hp(bytes)) return false;
    section = gap.gap();
  }
  // A section starts with a heap block header of its own; a section put
  // elsewhere (the collector asks for the address after its last one, and
  // the kernel takes that when it is free) leaves the gap outside the heap.
  if (section == nullptr || !GC_is_heap_ptr(section)) return false;
  return madvise(section, advised, MADV_HUGEPAGE) == 0;
}

void growHeapAhead(size_t bytes) {
  const size_t whole = bytes & ~static_cast<size_t>(kHugePageBytes - 1);
  if (whole != 0) expandHeapOnHugePages(whole, whole);
}

}  // namespace quarix
