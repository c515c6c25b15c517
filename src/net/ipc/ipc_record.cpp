/*
 * Packs a message into the fixed-size record and unpacks it again, writing and reading its numbers
 * byte by byte so that the machine's own byte order plays no part.
 */
#include "net/ipc/ipc_record.h"

#include <algorithm>
#include <cstring>

namespace quarix {

namespace {

void putWord(uint8_t* at, uint32_t value) {
  // The lowest byte goes first: 300 is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t wordAt(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

void putText(uint8_t* at, size_t field, std::string_view text) {
  // No terminator is written. The zero fill pads a shorter text, while one that fills the field
  // ends without a zero.
  std::memcpy(at, text.data(), std::min(field, text.size()));
}

}  // namespace

bool encodeIpcRecord(uint8_t kind, std::string_view sender, std::string_view receiver, std::string_view payload,
                     IpcRecordBytes* record) {
  if (payload.size() > kIpcPayloadBytes) return false;
  record->fill(0);
  uint8_t* bytes = record->data();
  putWord(bytes, kIpcMagic);
  bytes[kIpcKindOffset] = kind;
  putWord(bytes + kIpcLengthOffset, static_cast<uint32_t>(payload.size()));
  putText(bytes + kIpcSenderOffset, kIpcAddressBytes, sender);
  putText(bytes + kIpcReceiverOffset, kIpcAddressBytes, receiver);
  putText(bytes + kIpcPayloadOffset, kIpcPayloadBytes, payload);
  return true;
}

std::optional<IpcReceived> decodeIpcRecord(const uint8_t* bytes, size_t size) {
  // The size is tested before the magic is read, so a short record is not read past its end.
  if (bytes == nullptr || size != kIpcRecordSize || wordAt(bytes) != kIpcMagic) return std::nullopt;
  // A stated length of 9000 is read as 8192, which keeps the copy inside the record.
  const size_t length = std::min<size_t>(wordAt(bytes + kIpcLengthOffset), kIpcPayloadBytes);
  IpcReceived received;
  received.outOfBand = bytes[kIpcKindOffset] != 0;
  received.text.assign(reinterpret_cast<const char*>(bytes + kIpcPayloadOffset), length);
  return received;
}

}  // namespace quarix
