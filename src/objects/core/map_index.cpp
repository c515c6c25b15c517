#include "objects/core/map_index.h"

#include <bit>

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

uint64_t IntegerKeyMap::hash(int32_t key) { return mixed(static_cast<uint32_t>(key)); }

MapCell* IntegerKeyMap::find(int32_t key) const {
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
}

uint64_t StringKeyMap::hash(std::u16string_view text) {
  // FNV-1a over the code units, then mixed.
  uint64_t value = 14695981039346656037ull;
  for (char16_t unit : text) value = (value ^ unit) * 1099511628211ull;
  return mixed(value);
}

MapCell* StringKeyMap::find(const ScriptString* key) const {
  const std::u16string_view text = stringView(key);
  const uintptr_t entry = index_.find(hash(text), [text](uintptr_t candidate) {
    return stringView(reinterpret_cast<const value_type*>(candidate)->first) == text;
  });
  return entry == 0 ? nullptr : &reinterpret_cast<value_type*>(entry)->second;
}

MapCell& StringKeyMap::cell(const ScriptString* key) {
  if (MapCell* found = find(key)) return *found;
  // The entry keys on its own copy, so the caller's string may change.
  MapCell zero{};
  zero.integer = 0;
  auto entry = Tree::emplace(copyScriptString(key), zero).first;
  index_.add(hash(stringView(key)), reinterpret_cast<uintptr_t>(&*entry));
  return entry->second;
}

void StringKeyMap::clear() {
  Tree::clear();
  index_.clear();
}

}  // namespace quarix
