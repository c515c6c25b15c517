/*
 * Converts between the model format's big-endian bytes and values, reading through a cursor and
 * writing to a growing buffer. Reads are checked by bz3Need before the bytes are touched, and
 * bz3Skip moves the cursor, keeping `at` and `left` in step. Floats, colours and strings are built
 * on the integer routines, which alone settle the byte order. Strings stay raw bytes until bz3Text
 * turns them into text.
 */
#include "scene3d/bz3_io.h"

#include <bit>

#include "scene3d/color_bytes.h"
#include "support/paths.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

bool isUtf8(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    size_t extra = 0;
    // The lead byte gives the number of continuation bytes. A stray continuation byte, 0xC0, 0xC1
    // and values from 0xF5 up start no sequence and are refused.
    if (lead < 0x80) {
      extra = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
      // A sequence cut off by the end of the string also counts as not UTF-8.
      if (i + k >= bytes.size() || (static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

void bz3Need(const Bz3Cursor& cursor, size_t bytes) {
  if (cursor.left < bytes) throw Bz3ReadError(kBz3ReadPastEof);
}

void bz3Skip(Bz3Cursor& cursor, size_t bytes) {
  bz3Need(cursor, bytes);
  cursor.at += bytes;
  cursor.left -= bytes;
}

uint32_t bz3ReadU32(Bz3Cursor& cursor) {
  bz3Need(cursor, 4);
  const uint8_t* b = cursor.at;
  const uint32_t value = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  bz3Skip(cursor, 4);
  return value;
}

uint16_t bz3ReadU16(Bz3Cursor& cursor) {
  bz3Need(cursor, 2);
  const auto value = static_cast<uint16_t>((uint32_t{cursor.at[0]} << 8) | uint32_t{cursor.at[1]});
  bz3Skip(cursor, 2);
  return value;
}

uint64_t bz3ReadU64(Bz3Cursor& cursor) {
  // The high half gets its own statement because the operands of | may be evaluated in either
  // order.
  const uint64_t high = bz3ReadU32(cursor);
  return (high << 32) | bz3ReadU32(cursor);
}

float bz3ReadFloat(Bz3Cursor& cursor) { return std::bit_cast<float>(bz3ReadU32(cursor)); }

uint32_t bz3ReadColor(Bz3Cursor& cursor) {
  // Three channels are read in statements of their own, since the evaluation order of function
  // arguments is unspecified; alpha then follows as the only read inside the call.
  const float red = bz3ReadFloat(cursor);
  const float green = bz3ReadFloat(cursor);
  const float blue = bz3ReadFloat(cursor);
  return packColorChannels(red, green, blue, bz3ReadFloat(cursor));
}

std::string bz3ReadString(Bz3Cursor& cursor) {
  const uint32_t count = bz3ReadU32(cursor);
  // Checked before the string is built, so a false count neither reads past the buffer nor causes
  // a huge allocation.
  bz3Need(cursor, count);
  std::string bytes(reinterpret_cast<const char*>(cursor.at), count);
  bz3Skip(cursor, count);
  return bytes;
}

uint32_t bz3ReadCount(Bz3Cursor& cursor, size_t each) {
  const uint32_t count = bz3ReadU32(cursor);
  // Dividing the bytes left avoids the overflow a product could have: with 100 bytes left and
  // `each` 16, a count of 6 passes and 7 throws.
  if (each != 0 && count > cursor.left / each) throw Bz3ReadError(kBz3ReadPastEof);
  return count;
}

std::u16string bz3Text(const std::string& bytes) {
  if (isUtf8(bytes)) return utf8StringToWide(bytes);
  std::u16string text;
  text.reserve(bytes.size());
  // The step through uint8_t prevents sign extension: a lone byte 0xE9 becomes U+00E9, not U+FFE9.
  for (char c : bytes) text.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
  return text;
}

std::u16string bz3LowerText(const std::string& bytes) { return toLowerPath(bz3Text(bytes)); }

void bz3WriteU16(Bz3Buffer& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void bz3WriteU32(Bz3Buffer& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void bz3WriteU64(Bz3Buffer& out, uint64_t value) {
  bz3WriteU32(out, static_cast<uint32_t>(value >> 32));
  bz3WriteU32(out, static_cast<uint32_t>(value));
}

void bz3WriteFloat(Bz3Buffer& out, float value) { bz3WriteU32(out, std::bit_cast<uint32_t>(value)); }

void bz3WriteColor(Bz3Buffer& out, uint32_t color) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    bz3WriteFloat(out, static_cast<float>((color >> shift) & 0xFF) / 255.0f);
  }
}

void bz3WriteString(Bz3Buffer& out, const std::string& bytes) {
  bz3WriteU32(out, static_cast<uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace quarix
