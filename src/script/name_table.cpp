#include "script/name_table.h"

#include <cstring>
#include <mutex>
#include <deque>
#include <vector>

#include "support/spin_lock.h"

namespace quarix {
namespace {

// Open addressing on the ids, with each name's hash kept beside it: a name
// is hashed once whether it is found or added, and adding one makes no
// node. The library's declarations intern a few thousand names before the
// first line of a program runs.
struct NameTable {
  SpinLock lock;
  std::deque<std::string> names;  // a deque keeps the references stable
  std::vector<uint32_t> hashes;   // of names[id - 1]
  std::vector<int32_t> slots;     // ids; 0 is a free slot
};

constexpr size_t kFirstSlotCount = 8192;  // twice the names a start interns

uint32_t hashOf(std::string_view text) {
  uint64_t hash = 0x9e3779b97f4a7c15ull ^ text.size();
  const char* bytes = text.data();
  size_t left = text.size();
  for (; left >= 8; left -= 8, bytes += 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * 0xff51afd7ed558ccdull;
    hash ^= hash >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, bytes, left);
  hash = (hash ^ tail) * 0xc4ceb9fe1a85ec53ull;
  hash ^= hash >> 29;
  return static_cast<uint32_t>(hash);
}

NameTable& nameTable() {
  // Lives to the end of the process.
  static NameTable* table = [] {
    auto* made = new NameTable;
    made->slots.assign(kFirstSlotCount, 0);
    return made;
  }();
  return *table;
}

void placeId(std::vector<int32_t>& slots, uint32_t hash, int32_t id) {
  const size_t mask = slots.size() - 1;
  size_t at = hash & mask;
  while (slots[at] != 0) at = (at + 1) & mask;
  slots[at] = id;
}

// Kept at most half full, so that a probe ends soon.
void growIfNeeded(NameTable& table) {
  if ((table.names.size() + 1) * 2 <= table.slots.size()) return;
  std::vector<int32_t> grown(table.slots.size() * 2, 0);
  for (size_t index = 0; index < table.names.size(); ++index) {
    placeId(grown, table.hashes[index], static_cast<int32_t>(index) + 1);
  }
  table.slots.swap(grown);
}

}  // namespace

int32_t internName(std::string_view text) {
  NameTable& table = nameTable();
  const uint32_t hash = hashOf(text);
  std::lock_guard guard(table.lock);
  const size_t mask = table.slots.size() - 1;
  for (size_t at = hash & mask; table.slots[at] != 0; at = (at + 1) & mask) {
    const int32_t id = table.slots[at];
    const auto index = static_cast<size_t>(id) - 1;
    if (table.hashes[index] == hash && table.names[index] == text) return id;
  }
  growIfNeeded(table);
  const auto id = static_cast<int32_t>(table.names.size()) + 1;  // 0 is never an id
  table.names.emplace_back(text);
  table.hashes.push_back(hash);
  placeId(table.slots, hash, id);
  return id;
}

const std::string& internedName(int32_t id) {
  static const std::string empty;
  NameTable& table = nameTable();
  std::lock_guard guard(table.lock);
  if (id <= 0 || static_cast<size_t>(id) > table.names.size()) return empty;
  return table.names[static_cast<size_t>(id) - 1];
}

}  // namespace quarix
