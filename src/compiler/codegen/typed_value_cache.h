#pragma once
// One typed value per (LLVM value, type code), so that makeValue hands out
// the same one each time. Open addressing in one array: the runtime
// library's declarations make some 1,800 of them at every start, and a
// hash node each was a good part of that. Values are never taken out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compiler/binding/type_descriptor.h"

namespace quarix {

class TypedValueCache {
public:
  // Room for `values` values before the table first grows.
  explicit TypedValueCache(size_t values) : slots_(slotCountFor(values)) {}

  // The value kept for the pair; made by `make()` the first time.
  template <typename Make>
  TypedValue* find(llvm::Value* value, TypeCode code, Make&& make) {
    Slot& slot = slotOf(value, code);
    if (slot.typed != nullptr) return slot.typed;
    TypedValue* made = make();
    slot = Slot{value, code, made};
    if (++count_ * 2 > slots_.size()) grow();
    return made;
  }

  size_t size() const { return count_; }

private:
  struct Slot {
    llvm::Value* value = nullptr;
    TypeCode code = kTypeNone;
    TypedValue* typed = nullptr;  // null: a free slot
  };

  static size_t slotCountFor(size_t values) {
    size_t count = 16;
    while (count < values * 2) count *= 2;
    return count;
  }

  static size_t hashOf(const llvm::Value* value, TypeCode code) {
    // Many values share one LLVM value (a thousand natives have no function
    // until called, and share null): the code is spread over every bit
    // before the mix, whose high half is taken.
    auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value));
    bits ^= static_cast<uint64_t>(static_cast<uint32_t>(code)) * 0xff51afd7ed558ccdull;
    bits *= 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(bits >> 32);
  }

  Slot& slotOf(const llvm::Value* value, TypeCode code) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hashOf(value, code) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.typed == nullptr || (slot.value == value && slot.code == code)) return slot;
    }
  }

  // Kept at most half full, so that a probe ends soon.
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.typed != nullptr) slotOf(slot.value, slot.code) = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace quarix
