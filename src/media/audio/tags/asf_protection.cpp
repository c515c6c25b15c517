#include "media/audio/tags/asf_protection.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace quarix {
namespace {

using Guid = uint8_t[16];

// GUIDs as they are stored: the first three fields little-endian.
constexpr Guid kHeaderObject = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kHeaderExtension = {0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11,
                                   0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kContentEncryption = {0xFB, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11,
                                     0xB4, 0xB7, 0x00, 0xA0, 0xC9, 0x55, 0xFC, 0x6E};
constexpr Guid kExtendedContentEncryption = {0x14, 0xE6, 0x8A, 0x29, 0x22, 0x26, 0x17, 0x4C,
                                             0xB9, 0x35, 0xDA, 0xE0, 0x7E, 0xE9, 0x28, 0x9C};
constexpr Guid kAdvancedContentEncryption = {0x33, 0x85, 0x05, 0x43, 0x81, 0x69, 0xE6, 0x49,
                                             0x9B, 0x74, 0xAD, 0x12, 0xCB, 0x86, 0xD5, 0x8C};

// An object: a GUID and a 64-bit size that counts these 24 bytes.
constexpr size_t kObjectHead = 24;
// The header object's own fields after its head: a count and two reserved bytes.
constexpr size_t kHeaderFields = 6;
// The extension's: a reserved GUID, a reserved word and the data's size.
constexpr size_t kExtensionFields = 22;
// A header larger than this is not read.
constexpr uint64_t kMostHeaderBytes = 16u << 20;

bool is(std::string_view object, const Guid& guid) { return std::memcmp(object.data(), guid, sizeof(Guid)) == 0; }

uint64_t sizeOf(std::string_view object) {
  uint64_t size = 0;
  for (int i = 7; i >= 0; --i) size = size << 8 | static_cast<uint8_t>(object[16 + static_cast<size_t>(i)]);
  return size;
}

// Walks the objects laid end to end in `body`; true when one is an
// encryption object (looking into a header extension).
bool holdsEncryption(std::string_view body, bool inExtension) {
  while (body.size() >= kObjectHead) {
    const uint64_t size = sizeOf(body);
    if (size < kObjectHead || size > body.size()) return false;
    const std::string_view object = body.substr(0, static_cast<size_t>(size));
    if (is(object, kContentEncryption) || is(object, kExtendedContentEncryption)) return true;
    if (inExtension && is(object, kAdvancedContentEncryption)) return true;
    if (!inExtension && is(object, kHeaderExtension) && object.size() >= kObjectHead + kExtensionFields &&
        holdsEncryption(object.substr(kObjectHead + kExtensionFields), true)) {
      return true;
    }
    body.remove_prefix(static_cast<size_t>(size));
  }
  return false;
}

}  // namespace

bool asfHeaderIsProtected(std::string_view bytes) {
  if (bytes.size() < kObjectHead + kHeaderFields || !is(bytes, kHeaderObject)) return false;
  const uint64_t size = sizeOf(bytes);
  if (size < kObjectHead + kHeaderFields || size > bytes.size()) return false;
  return holdsEncryption(bytes.substr(kObjectHead + kHeaderFields, static_cast<size_t>(size) - kObjectHead - kHeaderFields), false);
}

bool isAsfFileProtected(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char head[kObjectHead];
  if (!file.read(head, sizeof head)) return false;
  const std::string_view view(head, sizeof head);
  if (!is(view, kHeaderObject)) return false;
  const uint64_t size = sizeOf(view);
  if (size < kObjectHead || size > kMostHeaderBytes) return false;
  std::string header(static_cast<size_t>(size), '\0');
  std::memcpy(header.data(), head, sizeof head);
  if (!file.read(header.data() + sizeof head, static_cast<std::streamsize>(size - sizeof head))) return false;
  return asfHeaderIsProtected(header);
}

}  // namespace quarix
