#pragma once
// A process-wide list of one kind of player. A player joins in its
// constructor and leaves (its first occurrence) in its destructor; the
// list, destroyed with the process's other static objects, deletes the
// players still in it first. Window thread only.

#include <algorithm>
#include <vector>

#include "support/log.h"

namespace quarix {

template <typename Player>
class PlayerList {
public:
  explicit PlayerList(const char* traceName) : traceName_(traceName) { logPrintf(21, "%s::%s", traceName_, traceName_); }
  ~PlayerList() {
    // Each deletion takes its player off the list.
    while (!players_.empty()) delete players_.back();
    logPrintf(21, "%s::~%s", traceName_, traceName_);
  }
  PlayerList(const PlayerList&) = delete;
  PlayerList& operator=(const PlayerList&) = delete;

  void add(Player* player) { players_.push_back(player); }
  void remove(Player* player) {
    const auto found = std::find(players_.begin(), players_.end(), player);
    if (found != players_.end()) players_.erase(found);
  }
  const std::vector<Player*>& players() const { return players_; }

private:
  const char* traceName_;
  std::vector<Player*> players_;
};

}  // namespace quarix
