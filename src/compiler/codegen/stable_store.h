#pragma once
// Records that keep their address for the life of their owner, made in
// blocks: a program's declarations make a few thousand of them before its
// first line, and one allocation each was a good part of that start.
//
// The blocks are memory of the collector's heap that it neither clears nor
// scans (taken from its heap, they share the start-up heap's pages, where
// the C heap faulted in pages of its own): the records kept here (type descriptors, members, constants) never
// refer to collected memory. Their texts and lists are C++ objects of their
// own, on scanned memory; everything else they point at is the compiler's
// (LLVM's objects, typed values, other records), the parser's syntax trees
// (its C heap) or native code. The runtime library's declarations alone make
// some 600 KB of them, which every collection scanned before.

#include <cstddef>
#include <new>
#include <vector>

#include "support/memory.h"

namespace quarix {

template <typename Record, size_t BlockSize = 128>
class StableStore {
public:
  StableStore() = default;
  StableStore(const StableStore&) = delete;
  StableStore& operator=(const StableStore&) = delete;

  ~StableStore() {
    for (size_t block = 0; block < blocks_.size(); ++block) {
      const size_t made = block + 1 == blocks_.size() ? used_ : BlockSize;
      for (size_t k = 0; k < made; ++k) blocks_[block][k].~Record();
      gcFreeUnscanned(blocks_[block]);
    }
  }

  // A value-initialised record that never moves.
  Record* make() {
    if (blocks_.empty() || used_ == BlockSize) {
      void* memory = gcMallocUnscanned(sizeof(Record) * BlockSize);
      if (memory == nullptr) throw std::bad_alloc();
      blocks_.push_back(static_cast<Record*>(memory));
      used_ = 0;
    }
    Record* record = ::new (static_cast<void*>(blocks_.back() + used_)) Record();
    ++used_;
    return record;
  }

  size_t size() const { return blocks_.empty() ? 0 : (blocks_.size() - 1) * BlockSize + used_; }

private:
  std::vector<Record*> blocks_;
  size_t used_ = 0;
};

}  // namespace quarix
