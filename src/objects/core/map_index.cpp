#include "objects/core/map_index.h"

#include <bit>
#include <cstring>
#include <new>

#include <gc/gc.h>

namespace quarix {

namespace {

// The final mix of splitmix64: every output bit depends on every input bit,
// so the index may use the low bits.
uint64_t mixed(uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

}  // namespace

void EntryIndex::place(uint64_t hash, uintptr_t entry) {
  const size_t mask = capacity_ - 1;
  size_t slot = hash & mask;
  while (slots_[2 * slot + 1] != 0) slot = (slot + 1) & mask;
  slots_[2 * slot] = hash;
  slots_[2 * slot + 1] = entry;
}

void EntryIndex::grow() {
  const uint64_t* old = slots_;
  const uint32_t oldCapacity = capacity_;
  const uint32_t capacity = oldCapacity == 0 ? 4 : 2 * oldCapacity;
  const size_t bytes = sizeof(uint64_t) * 2 * capacity;
  auto* slots = static_cast<uint64_t*>(GC_MALLOC_ATOMIC(bytes));
  if (slots == nullptr) throw std::bad_alloc();
  std::memset(slots, 0, bytes);
  slots_ = slots;
  capacity_ = capacity;
  for (size_t i = 0; i < 2 * size_t{oldCapacity}; i += 2) {
    if (old[i + 1] != 0) place(old[i], old[i + 1]);
  }
}

uint64_t IntegerKeyMap::hash(int32_t key) { return mixed(static_cast<uint32_t>(key)); }

MapCell* IntegerKeyMap::denseCell(uint32_t key) const {
  const int chunk = denseChunkOf(key);
  return &chunks[chunk][key - denseChunkStart(chunk)];
}

MapCell* IntegerKeyMap::find(int32_t key) const {
  if (inDense(key)) {
    const auto slot = static_cast<uint32_t>(key);
    return denseHas(slot) ? denseCell(slot) : nullptr;
  }
  if (Tree::empty()) return nullptr;
  uintptr_t entry = 0;
  if (inArray(key)) {
    entry = array_[static_cast<uint32_t>(key)];
  } else {
    // The mix is a bijection of 64-bit values, so equal hashes mean equal
    // keys: a probe never has to read the entry.
    entry = index_.find(hash(key), [](uintptr_t) { return true; });
  }
  return entry == 0 ? nullptr : &reinterpret_cast<value_type*>(entry)->second;
}

MapCell& IntegerKeyMap::cell(int32_t key) {
  if (MapCell* found = find(key)) return *found;
  if (!inDense(key) && !growDenseFor(key)) return addToTree(key);
  const auto slot = static_cast<uint32_t>(key);
  presence[slot >> 6] |= uint64_t{1} << (slot & 63);
  ++present;
  MapCell* made = denseCell(slot);
  made->integer = 0;
  return *made;
}

bool IntegerKeyMap::growDenseFor(int32_t key) {
  const int made = denseChunks_;
  if (key < 0 || made == kChunks) return false;
  const uint32_t start = capacity;
  const uint32_t next = denseChunkStart(made + 1);
  if (static_cast<uint32_t>(key) >= next) return false;
  // Appending keeps the part full; the first chunk is small enough to take
  // whatever falls in it.
  if (made > 0 && 2 * (size_t{present} + 1) <= next) return false;
  auto tree = Tree::lower_bound(static_cast<int32_t>(start));
  if (tree != Tree::end() && static_cast<uint32_t>(tree->first) < next) return false;
  // The collector's scanned blocks come zeroed; the bits are copied and
  // zeroed by hand. Every block is made before any member changes, so a
  // failure leaves the map as it was.
  auto* cells = static_cast<MapCell*>(GC_MALLOC(sizeof(MapCell) * (next - start)));
  auto* table = static_cast<MapCell**>(GC_MALLOC(sizeof(MapCell*) * static_cast<size_t>(made + 1)));
  const size_t oldWords = (size_t{start} + 63) / 64;
  const size_t words = (size_t{next} + 63) / 64;
  auto* bits = words == oldWords ? presence : static_cast<uint64_t*>(GC_MALLOC_ATOMIC(sizeof(uint64_t) * words));
  if (cells == nullptr || table == nullptr || bits == nullptr) throw std::bad_alloc();
  if (bits != presence) {
    if (oldWords != 0) std::memcpy(bits, presence, sizeof(uint64_t) * oldWords);
    std::memset(bits + oldWords, 0, sizeof(uint64_t) * (words - oldWords));
  }
  if (made != 0) std::memcpy(table, chunks, sizeof(MapCell*) * static_cast<size_t>(made));
  table[made] = cells;
  chunks = table;
  presence = bits;
  denseChunks_ = made + 1;
  capacity = next;
  return true;
}

MapCell& IntegerKeyMap::addToTree(int32_t key) {
  auto entry = Tree::try_emplace(key).first;
  entry->second.integer = 0;
  add(key, reinterpret_cast<uintptr_t>(&*entry));
  return entry->second;
}

void IntegerKeyMap::add(int32_t key, uintptr_t entry) {
  if (inArray(key)) {
    array_[static_cast<uint32_t>(key)] = entry;
    return;
  }
  // The array part is sized when the hash index would grow, so resizing
  // costs a walk of the tree once per doubling of the map. A resize indexes
  // every entry of the tree, this one included.
  if (index_.full() && rebalance()) return;
  index_.add(hash(key), entry);
}

bool IntegerKeyMap::rebalance() {
  // The longest power-of-two prefix 0 .. 2^k-1 that is more than half full.
  // counts[k]: keys in [2^(k-1), 2^k) (counts[0]: key 0).
  size_t counts[33] = {};
  for (auto it = Tree::lower_bound(0); it != Tree::end(); ++it) counts[std::bit_width(static_cast<uint32_t>(it->first))]++;
  size_t best = 0;
  size_t below = 0;
  for (size_t k = 0; k < 32; ++k) {
    below += counts[k];
    const size_t length = size_t{1} << k;
    if (2 * below > length) best = length;
  }
  if (best <= array_.size()) return false;
  array_.assign(best, 0);
  index_.clear();
  for (auto& item : static_cast<Tree&>(*this)) {
    if (inArray(item.first)) {
      array_[static_cast<uint32_t>(item.first)] = reinterpret_cast<uintptr_t>(&item);
    } else {
      index_.add(hash(item.first), reinterpret_cast<uintptr_t>(&item));
    }
  }
  return true;
}

void IntegerKeyMap::clear() {
  Tree::clear();
  array_.clear();
  array_.shrink_to_fit();
  index_.clear();
  chunks = nullptr;
  presence = nullptr;
  capacity = 0;
  present = 0;
  denseChunks_ = 0;
}

IntegerKeyMap::const_iterator IntegerKeyMap::begin() const {
  const_iterator it(this, Tree::begin());
  it.settle();
  return it;
}

IntegerKeyMap::const_iterator IntegerKeyMap::end() const {
  const_iterator it(this, Tree::end());
  it.doneDense_ = true;
  return it;
}

std::pair<int32_t, const MapCell&> IntegerKeyMap::const_iterator::operator*() const {
  if (inDense_) return {static_cast<int32_t>(dense_), *map_->denseCell(dense_)};
  return {tree_->first, tree_->second};
}

void IntegerKeyMap::const_iterator::settle() {
  if (inDense_) {
    while (dense_ < map_->capacity && !map_->denseHas(dense_)) ++dense_;
    if (dense_ < map_->capacity) return;
    inDense_ = false;
    doneDense_ = true;
    return;
  }
  if (doneDense_) return;
  if (tree_ != map_->Tree::end() && tree_->first < 0) return;
  if (map_->present == 0) {
    doneDense_ = true;
    return;
  }
  inDense_ = true;
  dense_ = 0;
  settle();
}

IntegerKeyMap::const_iterator& IntegerKeyMap::const_iterator::operator++() {
  if (inDense_) {
    ++dense_;
  } else {
    ++tree_;
  }
  settle();
  return *this;
}

uint64_t StringKeyMap::hash(std::u16string_view text) {
  // FNV-1a over the code units, then mixed.
  uint64_t value = 14695981039346656037ull;
  for (char16_t unit : text) value = (value ^ unit) * 1099511628211ull;
  return mixed(value);
}

MapCell* StringKeyMap::find(const ScriptString* key) const { return find(key, hash(stringView(key))); }

MapCell* StringKeyMap::find(const ScriptString* key, uint64_t hash) const {
  const std::u16string_view text = stringView(key);
  const uintptr_t entry = index_.find(hash, [text](uintptr_t candidate) {
    return stringView(reinterpret_cast<const value_type*>(candidate)->first) == text;
  });
  return entry == 0 ? nullptr : &reinterpret_cast<value_type*>(entry)->second;
}

MapCell& StringKeyMap::add(const ScriptString* stored, uint64_t hash) {
  MapCell zero{};
  zero.integer = 0;
  auto entry = Tree::emplace(stored, zero).first;
  index_.add(hash, reinterpret_cast<uintptr_t>(&*entry));
  return entry->second;
}

MapCell& StringKeyMap::cell(const ScriptString* key) {
  const uint64_t keyHash = hash(stringView(key));
  if (MapCell* found = find(key, keyHash)) return *found;
  // The entry keys on its own copy, so the caller's string may change.
  return add(copyScriptString(key), keyHash);
}

MapCell& StringKeyMap::cellOnSharedKey(const ScriptString* key) {
  const uint64_t keyHash = hash(stringView(key));
  if (MapCell* found = find(key, keyHash)) return *found;
  return add(key, keyHash);
}

void StringKeyMap::clear() {
  Tree::clear();
  index_.clear();
}

}  // namespace quarix
