#include "script/name_table.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace quarix {
namespace {

struct NameTable {
  std::mutex mutex;
  std::deque<std::string> names;  // a deque keeps the references stable
  std::unordered_map<std::string_view, int32_t> ids;
};

NameTable& nameTable() {
  // Lives to the end of the process; sized for the names the library's
  // declarations intern at start, so that start never rehashes it.
  static NameTable* table = [] {
    auto* made = new NameTable;
    made->ids.reserve(8192);
    return made;
  }();
  return *table;
}

}  // namespace

int32_t internName(std::string_view text) {
  NameTable& table = nameTable();
  std::lock_guard lock(table.mutex);
  if (auto found = table.ids.find(text); found != table.ids.end()) return found->second;
  const auto id = static_cast<int32_t>(table.names.size()) + 1;  // 0 is never an id
  table.names.emplace_back(text);
  table.ids.emplace(table.names.back(), id);
  return id;
}

const std::string& internedName(int32_t id) {
  static const std::string empty;
  NameTable& table = nameTable();
  std::lock_guard lock(table.mutex);
  if (id <= 0 || static_cast<size_t>(id) > table.names.size()) return empty;
  return table.names[static_cast<size_t>(id) - 1];
}

}  // namespace quarix
