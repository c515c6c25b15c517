#include "window/remote_keys.h"

namespace quarix {
namespace {

// A report of `size` bytes whose byte 0 is `id` and whose byte `at` is
// `value` is the key; rows of one size are tried in order.
struct RemoteRow {
  uint8_t size;
  uint8_t id;
  uint8_t at;
  uint8_t value;
  int32_t key;
};

constexpr RemoteRow kRemoteRows[] = {
    {2, 3, 1, 0x5A, kKeyRemoteTeletext}, {2, 3, 1, 0x5B, kKeyRemoteRed},   {2, 3, 1, 0x5C, kKeyRemoteGreen},
    {2, 3, 1, 0x5D, kKeyRemoteYellow},   {2, 3, 1, 0x5E, kKeyRemoteBlue},
    // Size 3 also needs byte 2 to be 2 (checked below).
    {3, 2, 1, 9, kKeyRemoteInfo},
    {9, 3, 5, 8, kKeyRemoteHome},        {9, 3, 2, 0x40, kKeyRemoteRed},   {9, 3, 2, 0x80, kKeyRemoteGreen},
    {9, 3, 3, 1, kKeyRemoteYellow},      {9, 3, 3, 2, kKeyRemoteBlue},     {9, 3, 1, 0x10, kKeyRemoteTeletext},
    {4, 2, 3, 1, kKeyRemoteInfo},
};

}  // namespace

int32_t remoteKeyOfReport(std::span<const uint8_t> report) {
  for (const RemoteRow& row : kRemoteRows) {
    if (report.size() != row.size || report[0] != row.id || report[row.at] != row.value) continue;
    if (row.size == 3 && report[2] != 2) continue;
    return row.key;
  }
  return 0;
}

bool isRemoteControlDescriptor(std::span<const uint8_t> descriptor) {
  constexpr uint8_t kUsagePage = 0x04, kUsage = 0x08, kCollection = 0xA0, kLongItem = 0xFE;
  uint32_t page = 0, usage = 0;
  bool havePage = false, haveUsage = false;
  size_t at = 0;
  while (at < descriptor.size()) {
    const uint8_t prefix = descriptor[at++];
    if (prefix == kLongItem) {
      if (at >= descriptor.size()) return false;
      // A long item: its data size, its tag, then the data.
      const size_t skip = size_t{2} + descriptor[at];
      if (descriptor.size() - at < skip) return false;
      at += skip;
      continue;
    }
    const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (descriptor.size() - at < size) return false;
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint32_t{descriptor[at + i]} << (8 * i);
    at += size;
    const uint8_t tag = prefix & 0xFC;
    if (tag == kCollection) break;
    if (tag == kUsagePage && !havePage) {
      page = value;
      havePage = true;
    } else if (tag == kUsage && !haveUsage) {
      // A four-byte usage carries its own page in its high half.
      if (size == 4) {
        page = value >> 16;
        havePage = true;
      }
      usage = value & 0xFFFF;
      haveUsage = true;
    }
  }
  if (!havePage || !haveUsage) return false;
  return (page == 0xFFBC && usage == 0x88) || (page == 0x0C && usage == 0x01);
}

}  // namespace quarix
