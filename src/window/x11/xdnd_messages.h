#pragma once
// The client messages of the drag-and-drop protocol (version 5) as the
// target reads and writes them: five 32-bit fields each. A message from
// another program is outside input: one that does not fit the protocol is
// refused, never trusted.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quarix {

inline constexpr long kXdndVersion = 5;
// The oldest version whose messages carry what the target reads (the
// time of a position, the action).
inline constexpr long kXdndOldestVersion = 3;

enum class XdndKind : uint8_t { Enter, Position, Leave, Drop };

struct XdndMessage {
  XdndKind kind = XdndKind::Leave;
  unsigned long source = 0;
  long version = 0;          // Enter
  bool typeListFollows = false;  // Enter: more than three types, in XdndTypeList
  std::vector<unsigned long> types;  // Enter: the first three, none zero
  int32_t rootX = 0, rootY = 0;      // Position
  unsigned long time = 0;            // Position, Drop
  unsigned long action = 0;          // Position
};

// False for a message of the wrong format or one without its source.
bool readXdndMessage(XdndKind kind, int format, std::span<const long, 5> data, XdndMessage& message);

// XdndStatus: accepting or not, asking for every position (no rectangle).
std::array<long, 5> xdndStatus(unsigned long target, bool accept, unsigned long action);
// XdndFinished.
std::array<long, 5> xdndFinished(unsigned long target, bool accepted, unsigned long action);

// The atoms of an XdndTypeList property (format 32), at most `limit`.
std::vector<unsigned long> xdndTypeList(std::span<const unsigned long> atoms, size_t limit);

}  // namespace quarix
