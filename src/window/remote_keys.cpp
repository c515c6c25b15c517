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

}  // namespace quarix
