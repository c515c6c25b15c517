// Any bytes as a run of digitiser reports: the first byte of each chunk is
// its length, the rest the report, fed to both decoders in turn and to the
// media remote's key table and descriptor test. None may read past a report's end, the
// contact ids stay in their ranges and a key is one of the remote's.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "window/remote_keys.h"
#include "window/touch/hid_touch_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarix;
  NextWindowHidDecoder nextWindow(1920, 1080);
  AvagoHidDecoder avago;
  size_t at = 0;
  while (at < size) {
    const size_t length = data[at++];
    const size_t take = length < size - at ? length : size - at;
    // Each report in its own buffer, so the sanitizer sees its true end.
    const std::vector<uint8_t> report(data + at, data + at + take);
    at += take;
    std::vector<HidTouch> touches;
    nextWindow.decode(report, touches);
    for (const HidTouch& touch : touches) {
      if (touch.id < 0 || touch.id > 1) __builtin_trap();
    }
    touches.clear();
    avago.decode(report, touches);
    for (const HidTouch& touch : touches) {
      if (touch.id < 0 || touch.id >= AvagoHidDecoder::kSlots) __builtin_trap();
    }
    isRemoteControlDescriptor(report);
    const int32_t key = remoteKeyOfReport(report);
    if (key != 0 && (key < kKeyRemoteHome || key > kKeyRemoteInfo)) __builtin_trap();
  }
  return 0;
}
