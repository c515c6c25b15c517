#pragma once
// The MD5 message digest (RFC 1321), in three steps: init, update, final.

#include <cstdint>
#include <string>
#include <string_view>

namespace quarix {

struct Md5Context {
  uint32_t bitCount[2];  // message length in bits, low word first
  uint32_t state[4];     // chaining words A, B, C, D
  uint8_t block[64];     // bytes not yet transformed
};

inline constexpr int kMd5DigestSize = 16;

void md5Init(Md5Context& context);
// Does nothing for a count of 0 or less.
void md5Update(Md5Context& context, const void* bytes, int64_t count);
// Pads the message and writes A, B, C, D little-endian into digest.
void md5Final(Md5Context& context, uint8_t digest[kMd5DigestSize]);

// The digest of the bytes as 32 hexadecimal digits.
std::string md5Hex(std::string_view bytes, bool upperCase);

}  // namespace quarix
