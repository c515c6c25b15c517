/*
 * Translates between the five raw fields of a drag-and-drop client message and the values the
 * target works with. Incoming messages are unpacked by kind into one XdndMessage, while the two
 * reply builders pack the answer and its action for sending. No state is kept between calls.
 */
#include "window/x11/xdnd_messages.h"

namespace quarix {

bool readXdndMessage(XdndKind kind, int format, std::span<const long, 5> data, XdndMessage& message) {
  // Reset first, so nothing from an earlier message survives, even when this one is refused.
  message = XdndMessage{};
  message.kind = kind;
  if (format != 32) return false;
  message.source = static_cast<unsigned long>(data[0]);
  if (message.source == 0) return false;
  switch (kind) {
    case XdndKind::Enter: {
      const auto flags = static_cast<unsigned long>(data[1]);
      // The version is the top byte and bit 0 is the list flag: 0x05000001 reads as version 5 with
      // a type list following.
      message.version = static_cast<long>((flags >> 24) & 0xFF);
      if (message.version < kXdndOldestVersion) return false;
      message.typeListFollows = (flags & 1) != 0;
      for (size_t i = 2; i < 5; ++i) {
        // A long may be 64 bits wide, so the mask drops any sign extension from the 32-bit field.
        const auto type = static_cast<unsigned long>(data[i]) & 0xFFFFFFFFul;
        if (type != 0) message.types.push_back(type);
      }
      return true;
    }
    case XdndKind::Position: {
      const auto point = static_cast<unsigned long>(data[2]);
      // Both coordinates share one field: 0x00640032 is x 100, y 50.
      message.rootX = static_cast<int32_t>((point >> 16) & 0xFFFF);
      message.rootY = static_cast<int32_t>(point & 0xFFFF);
      message.time = static_cast<unsigned long>(data[3]) & 0xFFFFFFFFul;
      message.action = static_cast<unsigned long>(data[4]) & 0xFFFFFFFFul;
      return true;
    }
    case XdndKind::Drop:
      message.time = static_cast<unsigned long>(data[2]) & 0xFFFFFFFFul;
      return true;
    case XdndKind::Leave: return true;
  }
  return false;
}

std::array<long, 5> xdndStatus(unsigned long target, bool accept, unsigned long action) {
  // Bit 1: send a position for every motion, as the answer depends on the point.
  return {static_cast<long>(target), accept ? 3L : 2L, 0, 0, accept ? static_cast<long>(action) : 0L};
}

std::array<long, 5> xdndFinished(unsigned long target, bool accepted, unsigned long action) {
  return {static_cast<long>(target), accepted ? 1L : 0L, accepted ? static_cast<long>(action) : 0L, 0, 0};
}

std::vector<unsigned long> xdndTypeList(std::span<const unsigned long> atoms, size_t limit) {
  std::vector<unsigned long> types;
  for (unsigned long atom : atoms) {
    // Zero atoms are skipped and do not count towards the limit.
    if (types.size() == limit) break;
    if (atom != 0) types.push_back(atom);
  }
  return types;
}

}  // namespace quarix
