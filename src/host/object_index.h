#pragma once
// The object tree's map from an object to its node: an open-addressing hash
// table (linear probing, deletion by shifting back, no tombstones), so a
// lookup costs a hash and a probe or two instead of a walk down a search
// tree, and an insertion allocates nothing until the table grows.
//
// The slots live on the collected heap and are scanned: every object and
// node in the index stays reachable while it is there. The index itself
// must live in memory the collector scans (like the tree that holds it).

#include <cstddef>
#include <cstdint>

namespace quarix {

class ObjectIndex {
public:
  ObjectIndex() = default;
  ~ObjectIndex();
  ObjectIndex(const ObjectIndex&) = delete;
  ObjectIndex& operator=(const ObjectIndex&) = delete;

  // The value stored for the key; null when there is none. A null key is
  // never stored.
  void* find(const void* key) const;
  // Stores or replaces the key's value. False (nothing stored) for a null
  // key or a null value, or when a new key finds the table full and it
  // cannot grow; replacing a present key's value always succeeds.
  bool set(const void* key, void* value);
  // Removes the key's entry; false when there was none.
  bool erase(const void* key);
  // The same, giving the value it held (null when there was none).
  void* take(const void* key);

  size_t size() const { return size_; }
  size_t capacity() const { return slots_ != nullptr ? mask_ + 1 : 0; }

private:
  struct Slot {
    const void* key;  // null: free
    void* value;
  };

  size_t home(const void* key) const;
  // The slot holding the key, or the free slot where it would go.
  size_t probe(const void* key) const;
  bool resize(size_t capacity);

  Slot* slots_ = nullptr;
  size_t mask_ = 0;  // capacity - 1; the capacity is a power of two
  size_t size_ = 0;
};

}  // namespace quarix
