// Any datagram a channel may receive: the codec must refuse or clamp it,
// never read past the record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/ipc/ipc_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Short inputs are mostly refused at once; a whole record with the magic
  // reaches the field reads.
  std::vector<uint8_t> bytes(data, data + size);
  quarix::decodeIpcRecord(bytes.data(), bytes.size());
  std::vector<uint8_t> record(quarix::kIpcRecordSize, 0);
  const uint8_t magic[4] = {0xEF, 0xBE, 0xAD, 0xDE};
  std::copy(magic, magic + 4, record.begin());
  std::copy(data, data + std::min(size, record.size() - 4), record.begin() + 4);
  auto received = quarix::decodeIpcRecord(record.data(), record.size());
  if (received && received->text.size() > quarix::kIpcPayloadBytes) __builtin_trap();
  return 0;
}
