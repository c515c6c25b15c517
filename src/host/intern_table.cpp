/*
 * Keeps each name at position id - 1 of a list, with a map for the way back, both under one lock.
 */
#include "host/intern_table.h"

namespace quarix {

int InternTable::intern(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto [position, added] = ids_.try_emplace(name, 0);
  if (!added) return position->second;
  names_.push_back(name);
  // Taken after the push, so the first name gets 1.
  position->second = static_cast<int>(names_.size());
  return position->second;
}

std::string InternTable::internedName(int id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id <= 0 || static_cast<size_t>(id) > names_.size()) return {};
  return names_[static_cast<size_t>(id) - 1];
}

}  // namespace quarix
