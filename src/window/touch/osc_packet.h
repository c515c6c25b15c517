#pragma once
// Open Sound Control packets as TUIO trackers send them over UDP: a message
// (address, type tags, arguments) or a bundle of elements, each a message or
// a nested bundle. Every length is checked against the bytes received; the
// parsed values point into the packet, which must outlive them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

struct OscArgument {
  char type = 0;          // the type tag: 'i', 'f', 's', ... ('s' also for 'S')
  int32_t integer = 0;    // 'i'
  float real = 0;         // 'f'
  std::string_view text;  // 's', 'S'
};

struct OscMessage {
  std::string_view address;
  std::vector<OscArgument> arguments;
};

// Appends the packet's messages in the order they appear. False, with the
// reason in `error`, when any part of the packet is malformed or truncated;
// nothing of such a packet should be used.
bool parseOscPacket(std::span<const uint8_t> packet, std::vector<OscMessage>& messages, std::string& error);

}  // namespace quarix
