#pragma once
// The one record every channel carries: 8,724 bytes, little-endian,
// zero-filled: magic, kind (low byte), payload length, the sender's and the
// receiver's addresses and the payload text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ipc_delegate.h"

namespace quarix {

inline constexpr size_t kIpcRecordSize = platform::kIpcRecordBytes;
inline constexpr uint32_t kIpcMagic = 0xDEADBEEF;
inline constexpr size_t kIpcKindOffset = 4;
inline constexpr size_t kIpcLengthOffset = 8;
inline constexpr size_t kIpcSenderOffset = 12;
inline constexpr size_t kIpcReceiverOffset = 272;
inline constexpr size_t kIpcAddressBytes = 260;
inline constexpr size_t kIpcPayloadOffset = 532;
inline constexpr size_t kIpcPayloadBytes = 8192;
static_assert(kIpcPayloadOffset + kIpcPayloadBytes == kIpcRecordSize);

inline constexpr uint8_t kIpcInBand = 0;
inline constexpr uint8_t kIpcOutOfBand = 1;

using IpcRecordBytes = std::array<uint8_t, kIpcRecordSize>;

// False (record untouched) when the payload does not fit. Addresses longer
// than their field are cut.
bool encodeIpcRecord(uint8_t kind, std::string_view sender, std::string_view receiver, std::string_view payload,
                     IpcRecordBytes* record);

struct IpcReceived {
  bool outOfBand = false;
  std::string text;
};

// Nothing for a record of another size or magic. A length beyond the
// payload field is read as the whole field.
std::optional<IpcReceived> decodeIpcRecord(const uint8_t* bytes, size_t size);

}  // namespace quarix
