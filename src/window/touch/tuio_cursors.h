#pragma once
// The cursors of the TUIO 1.1 2-D cursor profile ("/tuio/2Dcur"): a frame
// is "alive" (the session ids present), "set" (one cursor's normalised
// position) and "fseq" (the frame's end). At each frame's end the tracker
// reports new sessions as downs, moved ones as moves, and sessions that
// left the alive list as ups at their last position. Session ids are kept
// as the tracker sent them (non-negative int32).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "window/touch/osc_packet.h"

namespace quarix {

enum class TuioChange : uint8_t { Down, Move, Up };

struct TuioContact {
  TuioChange change;
  int32_t sessionId;
  float x, y;  // normalised, 0..1 across the surface
};

class TuioCursors {
public:
  // Takes one message of a packet; messages of other profiles are ignored.
  // False, with the reason, for a malformed 2-D cursor message (the frame
  // in progress is then discarded).
  bool take(const OscMessage& message, std::vector<TuioContact>& contacts, std::string& error);
  // Discards the frame in progress (after a malformed packet).
  void discardFrame();

  size_t liveCount() const { return live_.size(); }

private:
  struct Position {
    float x, y;
  };
  bool takeAlive(const OscMessage& message, std::string& error);
  bool takeSet(const OscMessage& message, std::string& error);
  bool takeFrame(const OscMessage& message, std::vector<TuioContact>& contacts, std::string& error);
  void endFrame(std::vector<TuioContact>& contacts);

  std::map<int32_t, Position> live_;
  // The frame in progress.
  bool aliveSeen_ = false;
  std::vector<int32_t> alive_;
  std::map<int32_t, Position> sets_;
  bool anyFrame_ = false;
  int32_t lastFrame_ = 0;
};

}  // namespace quarix
