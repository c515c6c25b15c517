#include "objects/map_index.h"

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
  // The mix is a bijection of 64-bit values, so equal hashes mean equal keys:
  // a probe never has to read the entry (a cache miss on the scattered tree).
  const uintptr_t entry = index_.find(hash(key), [](uintptr_t) { return true; });
  return entry == 0 ? nullptr : &reinterpret_cast<value_type*>(entry)->second;
}

MapCell& IntegerKeyMap::cell(int32_t key) {
  if (MapCell* found = find(key)) return *found;
  auto entry = Tree::try_emplace(key).first;
  entry->second.integer = 0;
  index_.add(hash(key), reinterpret_cast<uintptr_t>(&*entry));
  return entry->second;
}

void IntegerKeyMap::clear() {
  Tree::clear();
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
