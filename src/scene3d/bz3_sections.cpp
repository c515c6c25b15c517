/*
 * Walks a model file from its header through its three sections and hands back the decoded bytes
 * of those asked for. One cursor moves through the file, and each section's length is checked
 * against the bytes left before its data is touched. A failure ends the walk at once, so sections
 * decoded earlier may already be in the result.
 */
#include "scene3d/bz3_sections.h"

#include <cstring>

#include "scene3d/bz3.h"
#include "support/buffer_compression.h"
#include "support/memory.h"

namespace quarix {
namespace {

constexpr const char* kSource = "scene3d\\bz3_sections";

// Decodes the payload by its flags' low four bits: 1 zlib, 2 to 4 bzip2,
// anything else stored. False when the stream does not decode.
bool decode(const uint8_t* stored, size_t length, uint32_t flags, std::vector<uint8_t>& payload) {
  const uint32_t coding = flags & 0xFu;
  if (coding != 1 && (coding < 2 || coding > 4)) {
    payload.assign(stored, stored + length);
    return true;
  }
  // The decoders work in place, so they get a copy of the const input; `decoded` goes in as the
  // stored length and comes out as the decoded one.
  auto* buffer = static_cast<uint8_t*>(trackedMalloc(length + 1, kSource));
  if (buffer == nullptr) return false;
  if (length != 0) std::memcpy(buffer, stored, length);
  size_t decoded = length;
  const int result = coding == 1 ? zipUncompress(buffer, decoded) : bzipDecompress(buffer, decoded);
  if (result == 0) payload.assign(buffer, buffer + decoded);
  trackedFree(buffer, kSource);
  return result == 0;
}

}  // namespace

Bz3SectionsResult readBz3Sections(const uint8_t* data, uint32_t size, unsigned wanted, Bz3Sections& sections) {
  if (data == nullptr || size < kBz3HeaderBytes) return Bz3SectionsResult::kCorrupted;
  Bz3Cursor cursor{data, size};
  const uint32_t magic = bz3ReadU32(cursor);
  if (magic != kBz3Magic && magic != kBz3OtherMagic) return Bz3SectionsResult::kCorrupted;
  sections.version = bz3ReadU32(cursor);
  bz3Skip(cursor, kBz3HeaderBytes - 8);
  for (int section = 0; section < kBz3SectionCount; ++section) {
    if (cursor.left < kBz3SectionHeaderBytes) return Bz3SectionsResult::kCorrupted;
    const uint64_t length = bz3ReadU64(cursor);
    bz3ReadU32(cursor);  // the CRC-32 of the stored bytes: not compared
    const uint32_t flags = bz3ReadU32(cursor);
    // The first test keeps the unsigned subtraction from wrapping. A length of 100 needs 84 bytes
    // left.
    if (length < kBz3SectionHeaderBytes || length - kBz3SectionHeaderBytes > cursor.left) {
      return Bz3SectionsResult::kCorrupted;
    }
    const auto stored = static_cast<size_t>(length - kBz3SectionHeaderBytes);
    if ((wanted & (1u << section)) != 0 && !decode(cursor.at, stored, flags, sections.payloads[section])) {
      return Bz3SectionsResult::kCannotUncompress;
    }
    // decode does not move the cursor, so this step is needed for wanted and unwanted sections
    // alike.
    bz3Skip(cursor, stored);
  }
  return Bz3SectionsResult::kRead;
}

}  // namespace quarix
