// Any datagram through the OSC parser and the 2-D cursor tracker: whatever
// arrives on the TUIO port must be parsed or refused without reading past
// its end. The input is split into datagrams at each 0xFF 0xFF pair so that
// a run carries frames across packets.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "window/touch/tuio_cursors.h"
#include "window/touch/tuio_touch_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarix;
  TuioCursors cursors;
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    const bool cut = i + 1 < size && data[i] == 0xFF && data[i + 1] == 0xFF;
    if (!cut && i != size) continue;
    // Each datagram in its own buffer, so the sanitizer sees its true end.
    std::vector<uint8_t> datagram(data + start, data + i);
    std::vector<TuioContact> contacts;
    readTuioPacket(cursors, datagram, contacts);
    for (const TuioContact& contact : contacts) {
      if (contact.sessionId < 0) __builtin_trap();
    }
    start = cut ? i + 2 : i;
    if (cut) ++i;
  }
  return 0;
}
