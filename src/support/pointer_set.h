#pragma once
// A set of pointers in one flat table (open addressing, linear probing):
// insert, erase and lookup hash the address with one multiplication and
// touch a few neighbouring slots, with no node to allocate. Erasing shifts
// the following entries of the run back, so no tombstones accumulate.
//
// The table is ordinary memory: the collector does not see the pointers in
// it, so membership here never keeps a record alive.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarix {

class PointerSet {
public:
  bool contains(const void* pointer) const {
    if (slots_.empty()) return false;
    for (size_t i = home(pointer);; i = next(i)) {
      if (slots_[i] == pointer) return true;
      if (slots_[i] == nullptr) return false;
    }
  }

  // False when the pointer is already there. Null is never stored.
  bool insert(const void* pointer) {
    if (pointer == nullptr) return false;
    if ((count_ + 1) * 2 > slots_.size()) grow();
    size_t i = home(pointer);
    for (; slots_[i] != nullptr; i = next(i)) {
      if (slots_[i] == pointer) return false;
    }
    slots_[i] = pointer;
    ++count_;
    return true;
  }

  // False when the pointer is not there.
  bool erase(const void* pointer) {
    if (slots_.empty() || pointer == nullptr) return false;
    size_t hole = home(pointer);
    for (; slots_[hole] != pointer; hole = next(hole)) {
      if (slots_[hole] == nullptr) return false;
    }
    // Moves back every later entry of the run whose home is not between the
    // hole and its own slot, so each stays reachable from its home.
    for (size_t i = next(hole); slots_[i] != nullptr; i = next(i)) {
      const size_t wanted = home(slots_[i]);
      const bool reachableFromHere = hole <= i ? (hole < wanted && wanted <= i) : (hole < wanted || wanted <= i);
      if (reachableFromHere) continue;
      slots_[hole] = slots_[i];
      hole = i;
    }
    slots_[hole] = nullptr;
    --count_;
    return true;
  }

  size_t size() const { return count_; }

private:
  size_t home(const void* pointer) const {
    // Fibonacci hashing of the address; the low bits are alignment, not entropy.
    const uint64_t mixed = (reinterpret_cast<uintptr_t>(pointer) >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> shift_);
  }
  size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void grow() {
    std::vector<const void*> old;
    old.swap(slots_);
    const size_t capacity = old.empty() ? 64 : old.size() * 2;
    slots_.assign(capacity, nullptr);
    shift_ = 64;
    for (size_t c = capacity; c > 1; c >>= 1) --shift_;
    for (const void* pointer : old) {
      if (pointer == nullptr) continue;
      size_t i = home(pointer);
      while (slots_[i] != nullptr) i = next(i);
      slots_[i] = pointer;
    }
  }

  std::vector<const void*> slots_;  // a power of two in size, at most half full
  size_t count_ = 0;
  unsigned shift_ = 64;  // 64 - log2(slots_.size())
};

}  // namespace quarix
