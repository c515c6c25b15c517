#include "host/object_index.h"

#include <gc/gc.h>

namespace quarix {
namespace {

constexpr size_t kMinimumCapacity = 16;

}  // namespace

ObjectIndex::~ObjectIndex() {
  if (slots_ != nullptr) GC_FREE(slots_);
}

size_t ObjectIndex::home(const void* key) const {
  // Fibonacci hashing: the multiply spreads the low bits, which records
  // aligned to the collector's granule all share, over the high ones.
  const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
  return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
}

size_t ObjectIndex::probe(const void* key) const {
  size_t slot = home(key);
  while (slots_[slot].key != nullptr && slots_[slot].key != key) slot = (slot + 1) & mask_;
  return slot;
}

void* ObjectIndex::find(const void* key) const {
  if (key == nullptr || slots_ == nullptr) return nullptr;
  return slots_[probe(key)].value;
}

bool ObjectIndex::set(const void* key, void* value) {
  if (key == nullptr || value == nullptr) return false;
  size_t slot = 0;
  if (slots_ != nullptr) {
    slot = probe(key);
    if (slots_[slot].key == key) {
      slots_[slot].value = value;  // replacing never grows, so it cannot fail
      return true;
    }
  }
  // At most half full, so that probes stay short.
  if (slots_ == nullptr || (size_ + 1) * 2 > mask_ + 1) {
    if (!resize(slots_ == nullptr ? kMinimumCapacity : (mask_ + 1) * 2)) return false;
    slot = probe(key);
  }
  slots_[slot] = Slot{key, value};
  ++size_;
  return true;
}

bool ObjectIndex::erase(const void* key) { return take(key) != nullptr; }

void* ObjectIndex::take(const void* key) {
  if (key == nullptr || slots_ == nullptr) return nullptr;
  size_t hole = probe(key);
  void* const value = slots_[hole].value;
  if (slots_[hole].key == nullptr) return nullptr;
  // Shift later entries of the probe run back into the hole when the hole
  // lies on their way from their home slot, so no lookup stops short.
  for (size_t next = (hole + 1) & mask_; slots_[next].key != nullptr; next = (next + 1) & mask_) {
    const size_t wanted = home(slots_[next].key);
    const bool reachesHole = ((next - wanted) & mask_) >= ((next - hole) & mask_);
    if (reachesHole) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = Slot{nullptr, nullptr};
  --size_;
  // Give memory back once the table is mostly empty.
  if (mask_ + 1 > kMinimumCapacity && size_ * 8 < mask_ + 1) resize((mask_ + 1) / 2);
  return value;
}

bool ObjectIndex::resize(size_t capacity) {
  auto* fresh = static_cast<Slot*>(GC_MALLOC(capacity * sizeof(Slot)));  // cleared
  if (fresh == nullptr) return false;
  Slot* old = slots_;
  const size_t oldCapacity = old != nullptr ? mask_ + 1 : 0;
  slots_ = fresh;
  mask_ = capacity - 1;
  for (size_t i = 0; i < oldCapacity; ++i) {
    if (old[i].key != nullptr) slots_[probe(old[i].key)] = old[i];
  }
  if (old != nullptr) GC_FREE(old);
  return true;
}

}  // namespace quarix
