#pragma once
// The process-wide string-intern table: names to small integer ids and back.
// Ids start at 1, grow by one per new name and are never reused.

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarix {

class InternTable {
public:
  // The id of the name (exact, case-sensitive), adding it when new.
  int intern(const std::string& name);
  // The name of an id; "" for an id that was never handed out.
  std::string internedName(int id) const;

private:
  // Extra-layer loads intern on their own thread while scripts run.
  mutable std::mutex mutex_;
  std::unordered_map<std::string, int> ids_;
  std::vector<std::string> names_;
};

}  // namespace quarix
