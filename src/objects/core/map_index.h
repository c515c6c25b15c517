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

// Open addressing over (hash, entry address) pairs. Small tables (up to 8
// slots, two cache lines) may be three quarters full, larger ones half
// full; the first table has 4 slots, so a map of a few keys pays 64 bytes.
class EntryIndex {
public:
  // The entry stored under `hash` for which `matches(entry)` holds, or 0.
  template <typename Matches>
  uintptr_t find(uint64_t hash, Matches&& matches) const {
    if (slots_ == nullptr) return 0;
    const size_t mask = capacity_ - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const uintptr_t entry = slots_[2 * slot + 1];
      if (entry == 0) return 0;
      if (slots_[2 * slot] == hash && matches(entry)) return entry;
    }
  }

  // Whether the next add makes the table grow.
  bool full() const { return count_ + 1 > limit(capacity_); }

  // Adds an entry known to be absent.
  void add(uint64_t hash, uintptr_t entry) {
    if (full()) grow();
    place(hash, entry);
    ++count_;
  }

  // The table is left to the collector.
  void clear() {
    slots_ = nullptr;
    capacity_ = 0;
    count_ = 0;
  }

private:
  // Always below the capacity, so a probe meets a free slot.
  static uint32_t limit(uint32_t capacity) { return capacity <= 8 ? capacity * 3 / 4 : capacity / 2; }
  void place(uint64_t hash, uintptr_t entry);
  void grow();

  // Pairs of (hash, entry address); an address of 0 marks a free slot. The
  // block holds no references the collector must follow (the tree keeps
  // the entries), so it is not scanned.
  uint64_t* slots_ = nullptr;
  uint32_t capacity_ = 0;  // slots, a power of two; 0 before the first add
  uint32_t count_ = 0;
};

// Integer keys, in ascending signed order, in two parts:
//  - the dense part: keys 0 .. capacity-1, their cells stored inline in
//    chunks (16 cells, then 16, 32, 64, ... each twice the last), with a
//    bit per key for the keys present. Nothing of it is made before the
//    first key that falls in it. A chunk never moves, so a cell keeps
//    its address. The part grows by one chunk when a new key falls in the
//    next chunk, the part would stay more than half full, and the tree
//    holds no key of that chunk (a key never moves from the tree).
//  - the tree for every other key. Its keys 0 .. n-1, when the tree holds
//    more than half of them, are indexed by a plain array instead of the
//    hash index: a lookup reads one slot.
// The tree's keys from 0 are all at or above the dense part's capacity,
// so iteration is: the tree's negative keys, the dense part, the rest of
// the tree.
// The dense part's fields come first (compiled code reads and extends them
// in place, see DenseCellsLayout): a key inside its capacity is found, or
// made, there by setting its bit and counting it, and nowhere else.
class IntegerKeyMap
    : private DenseCellsLayout,
      private std::map<int32_t, MapCell, std::less<int32_t>, gc_allocator<std::pair<const int32_t, MapCell>>> {
  using Tree = std::map<int32_t, MapCell, std::less<int32_t>, gc_allocator<std::pair<const int32_t, MapCell>>>;

public:
  // Visits (key, cell) in key order.
  class const_iterator {
  public:
    std::pair<int32_t, const MapCell&> operator*() const;
    const_iterator& operator++();
    bool operator==(const const_iterator& other) const {
      return inDense_ == other.inDense_ && (inDense_ ? dense_ == other.dense_ : tree_ == other.tree_);
    }

  private:
    friend class IntegerKeyMap;
    const_iterator(const IntegerKeyMap* map, Tree::const_iterator tree) : map_(map), tree_(tree) {}
    // Moves into the dense part where the tree's negative keys end, and
    // back to the tree where the dense part ends.
    void settle();
    const IntegerKeyMap* map_;
    Tree::const_iterator tree_;
    uint32_t dense_ = 0;
    bool inDense_ = false;
    bool doneDense_ = false;
  };

  IntegerKeyMap() : DenseCellsLayout{nullptr, nullptr, 0, 0} {}

  const_iterator begin() const;
  const_iterator end() const;
  size_t size() const { return Tree::size() + present; }
  bool empty() const { return size() == 0; }

  // The key's cell, or null.
  MapCell* find(int32_t key) const;
  // The key's cell, made zero when the key is new.
  MapCell& cell(int32_t key);
  void clear();
  // The dense part as compiled code sees it: the map's own address.
  const DenseCellsLayout* denseLayout() const { return this; }

private:
  static constexpr int kChunks = 28;  // enough for every non-negative key

  static uint64_t hash(int32_t key);
  bool inDense(int32_t key) const { return static_cast<uint32_t>(key) < capacity; }
  bool denseHas(uint32_t key) const { return (presence[key >> 6] >> (key & 63)) & 1; }
  MapCell* denseCell(uint32_t key) const;
  // Adds the next chunk for a new key when the dense part should take it.
  bool growDenseFor(int32_t key);
  MapCell& addToTree(int32_t key);
  bool inArray(int32_t key) const { return static_cast<uint32_t>(key) < array_.size(); }
  void add(int32_t key, uintptr_t entry);
  // Resizes the array part for the keys in the tree and indexes them all
  // anew; false, and nothing changes, when the array part would not grow.
  bool rebalance();

  // The dense part's blocks (the base's fields) are made as it grows, none
  // while the capacity is 0: `chunks` is denseChunks_ long, chunk c holds
  // keys denseChunkStart(c) .. denseChunkStart(c+1)-1; `presence` has a bit
  // per key, capacity / 64 words rounded up. Cells may hold references, so
  // the chunks and their table are scanned; the bits are not. The collector
  // hands out scanned blocks zeroed and a cell is written only once its key
  // is present, so the cells of absent keys stay zero, which compiled code
  // relies on.
  int denseChunks_ = 0;
  // Tree entry addresses under keys 0 .. size-1 (0: absent); a power of two long.
  std::vector<uintptr_t, gc_allocator<uintptr_t>> array_;
  EntryIndex index_;
};

// String keys by text, in ordinal order; an entry keys on its own copy of
// the text, or on a string its maker gave up for good.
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
  // The same, but a new entry keys on `key` itself: for a caller that never
  // changes or releases the string afterwards, so that many maps made
  // together (the rows of a query) share one copy of each key.
  MapCell& cellOnSharedKey(const ScriptString* key);
  void clear();

private:
  static uint64_t hash(std::u16string_view text);
  MapCell* find(const ScriptString* key, uint64_t hash) const;
  MapCell& add(const ScriptString* stored, uint64_t hash);

  EntryIndex index_;
};

}  // namespace quarix
