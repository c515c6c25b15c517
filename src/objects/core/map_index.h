#pragma once
// The two key maps of a script map: ordered maps (iteration, "keys" and
// "values" follow the key order) with a hash index beside them, so that a
// lookup costs about one probe instead of a walk down the tree, whose nodes
// are scattered over the collected heap.
//
// Entries are never removed one by one (only all at once), and a tree node
// never moves, so the index holds the addresses of the entries themselves.
// It keeps nothing alive: the tree does. Its slots are plain 64-bit
// integers, which the collector's allocator gives memory it does not scan.
//
// Only the members below change a map; the tree's own inserting and
// erasing members are hidden, so nothing bypasses the index.

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include <gc/gc_allocator.h>

#include "script/record_layouts.h"
#include "script/script_string.h"

namespace quarix {

using MapCell = MapCellLayout;

// Ordinal order of string keys; null and "" are the same, smallest key.
struct ScriptStringKeyLess {
  bool operator()(const ScriptString* a, const ScriptString* b) const { return stringView(a) < stringView(b); }
};

// Open addressing over (hash, entry address) pairs, at most half full.
class EntryIndex {
public:
  // The entry stored under `hash` for which `matches(entry)` holds, or 0.
  template <typename Matches>
  uintptr_t find(uint64_t hash, Matches&& matches) const {
    if (slots_.empty()) return 0;
    const size_t mask = slots_.size() / 2 - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const uintptr_t entry = slots_[2 * slot + 1];
      if (entry == 0) return 0;
      if (slots_[2 * slot] == hash && matches(entry)) return entry;
    }
  }

  // Whether the next add makes the table grow.
  bool full() const { return 2 * (count_ + 1) > slots_.size() / 2; }

  // Adds an entry known to be absent.
  void add(uint64_t hash, uintptr_t entry) {
    if (2 * (count_ + 1) > slots_.size() / 2) grow();
    place(hash, entry);
    ++count_;
  }

  void clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    count_ = 0;
  }

private:
  void place(uint64_t hash, uintptr_t entry) {
    const size_t mask = slots_.size() / 2 - 1;
    size_t slot = hash & mask;
    while (slots_[2 * slot + 1] != 0) slot = (slot + 1) & mask;
    slots_[2 * slot] = hash;
    slots_[2 * slot + 1] = entry;
  }

  void grow() {
    std::vector<uint64_t, gc_allocator<uint64_t>> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 2 * 16 : 2 * old.size(), 0);
    for (size_t i = 0; i < old.size(); i += 2) {
      if (old[i + 1] != 0) place(old[i], old[i + 1]);
    }
  }

  // Pairs of (hash, entry address); an address of 0 marks a free slot.
  std::vector<uint64_t, gc_allocator<uint64_t>> slots_;
  size_t count_ = 0;
};

// Integer keys, in ascending signed order. Keys 0 .. n-1 of a map that holds
// more than half of them are indexed by a plain array instead of the hash
// index (lists and dense tables): a lookup reads one slot, and keys that
// follow each other use neighbouring slots.
class IntegerKeyMap
    : private std::map<int32_t, MapCell, std::less<int32_t>, gc_allocator<std::pair<const int32_t, MapCell>>> {
  using Tree = std::map<int32_t, MapCell, std::less<int32_t>, gc_allocator<std::pair<const int32_t, MapCell>>>;

public:
  using Tree::begin;
  using Tree::end;
  using Tree::size;
  using Tree::empty;

  // The key's cell, or null.
  MapCell* find(int32_t key) const;
  // The key's cell, made zero when the key is new.
  MapCell& cell(int32_t key);
  void clear();

private:
  static uint64_t hash(int32_t key);
  bool inArray(int32_t key) const { return static_cast<uint32_t>(key) < array_.size(); }
  void add(int32_t key, uintptr_t entry);
  // Resizes the array part for the keys in the tree and indexes them all
  // anew; false, and nothing changes, when the array part would not grow.
  bool rebalance();

  // Entry addresses under keys 0 .. size-1 (0: absent); a power of two long.
  std::vector<uintptr_t, gc_allocator<uintptr_t>> array_;
  EntryIndex index_;
};

// String keys by text, in ordinal order; an entry keys on its own copy of
// the text.
class StringKeyMap : private std::map<const ScriptString*, MapCell, ScriptStringKeyLess,
                                      gc_allocator<std::pair<const ScriptString* const, MapCell>>> {
  using Tree = std::map<const ScriptString*, MapCell, ScriptStringKeyLess,
                        gc_allocator<std::pair<const ScriptString* const, MapCell>>>;

public:
  using Tree::begin;
  using Tree::end;
  using Tree::size;
  using Tree::empty;

  // The key's cell, or null.
  MapCell* find(const ScriptString* key) const;
  // The key's cell, made zero (keyed on a copy of the text) when new.
  MapCell& cell(const ScriptString* key);
  void clear();

private:
  static uint64_t hash(std::u16string_view text);

  EntryIndex index_;
};

}  // namespace quarix
