/*
 * Turns a stream of alive, set and fseq messages into down, move and up contacts. take() passes
 * each message to its handler: alive and set only fill the pending frame, and an accepted fseq
 * compares that frame with live_, the cursors already reported, before clearing it. Nothing here
 * locks, so one object must not be used from two threads at once.
 */
#include "window/touch/tuio_cursors.h"

#include <algorithm>
#include <cmath>

namespace quarix {
namespace {

constexpr std::string_view kCursorProfile = "/tuio/2Dcur";
// A frame this far behind the last one means the tracker started again,
// not a late datagram.
constexpr int64_t kRestartDistance = 100;
// A frame with this number skips the lateness test and leaves lastFrame_ as it was.
constexpr int32_t kAlwaysProcessFrame = -1;

bool fail(std::string& error, const char* reason) {
  error = reason;
  return false;
}

bool isCommand(const OscMessage& message, std::string_view command) {
  return !message.arguments.empty() && message.arguments[0].type == 's' && message.arguments[0].text == command;
}

}  // namespace

void TuioCursors::discardFrame() {
  aliveSeen_ = false;
  alive_.clear();
  sets_.clear();
}

bool TuioCursors::take(const OscMessage& message, std::vector<TuioContact>& contacts, std::string& error) {
  if (message.address != kCursorProfile) return true;
  bool ok = true;
  if (isCommand(message, "alive")) {
    ok = takeAlive(message, error);
  } else if (isCommand(message, "set")) {
    ok = takeSet(message, error);
  } else if (isCommand(message, "fseq")) {
    ok = takeFrame(message, contacts, error);
  } else if (!isCommand(message, "source")) {
    ok = fail(error, "2Dcur message without a known command");
  }
  if (!ok) discardFrame();
  return ok;
}

bool TuioCursors::takeAlive(const OscMessage& message, std::string& error) {
  std::vector<int32_t> ids;
  // The subtraction cannot wrap, because isCommand() has already found at least one argument.
  ids.reserve(message.arguments.size() - 1);
  for (size_t i = 1; i < message.arguments.size(); ++i) {
    const OscArgument& argument = message.arguments[i];
    if (argument.type != 'i' || argument.integer < 0) return fail(error, "alive with a bad session id");
    ids.push_back(argument.integer);
  }
  aliveSeen_ = true;
  alive_ = std::move(ids);
  return true;
}

bool TuioCursors::takeSet(const OscMessage& message, std::string& error) {
  const auto& a = message.arguments;
  if (a.size() < 4) return fail(error, "set with too few arguments");
  if (a[1].type != 'i' || a[1].integer < 0) return fail(error, "set with a bad session id");
  if (a[2].type != 'f' || a[3].type != 'f') return fail(error, "set with a position that is not float");
  if (!std::isfinite(a[2].real) || !std::isfinite(a[3].real)) return fail(error, "set with a position that is not finite");
  // A second set of the same session in one frame replaces the first, so only the last position
  // counts.
  sets_[a[1].integer] = Position{a[2].real, a[3].real};
  return true;
}

bool TuioCursors::takeFrame(const OscMessage& message, std::vector<TuioContact>& contacts, std::string& error) {
  const auto& a = message.arguments;
  if (a.size() < 2 || a[1].type != 'i') return fail(error, "fseq without a frame number");
  const int32_t frame = a[1].integer;
  // Widened to 64 bits because the difference of two int32 values can overflow. With lastFrame_ at
  // 500, frame 450 is 50 behind and dropped, a repeated 500 is 0 behind and dropped too, while 400
  // is 100 behind and taken as a restart.
  const int64_t behind = int64_t{lastFrame_} - int64_t{frame};
  const bool late = anyFrame_ && frame != kAlwaysProcessFrame && behind >= 0 && behind < kRestartDistance;
  if (late) {
    discardFrame();
    return true;
  }
  if (frame != kAlwaysProcessFrame) {
    anyFrame_ = true;
    lastFrame_ = frame;
  }
  endFrame(contacts);
  return true;
}

void TuioCursors::endFrame(std::vector<TuioContact>& contacts) {
  // Without an alive message nothing is known about who left, so no cursor is lifted and the sets
  // apply as they are.
  if (aliveSeen_) {
    std::vector<int32_t> alive = alive_;
    std::sort(alive.begin(), alive.end());
    for (auto it = live_.begin(); it != live_.end();) {
      if (std::binary_search(alive.begin(), alive.end(), it->first)) {
        ++it;
        continue;
      }
      // The contact is recorded before the erase, which would invalidate the iterator holding the
      // last position. Ups also come ahead of the frame's downs and moves.
      contacts.push_back({TuioChange::Up, it->first, it->second.x, it->second.y});
      it = live_.erase(it);
    }
    // A set of a session the same frame does not list is stale.
    for (auto it = sets_.begin(); it != sets_.end();) {
      it = std::binary_search(alive.begin(), alive.end(), it->first) ? std::next(it) : sets_.erase(it);
    }
  }
  for (const auto& [id, position] : sets_) {
    auto known = live_.find(id);
    if (known == live_.end()) {
      live_.emplace(id, position);
      contacts.push_back({TuioChange::Down, id, position.x, position.y});
      continue;
    }
    // A set that repeats the known position yields no contact.
    if (known->second.x == position.x && known->second.y == position.y) continue;
    known->second = position;
    contacts.push_back({TuioChange::Move, id, position.x, position.y});
  }
  discardFrame();
}

}  // namespace quarix
