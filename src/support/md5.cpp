#include "support/md5.h"

#include <cstring>

namespace quarix {
namespace {

// Per-round shift amounts and the sine-derived constants of the transform.
constexpr uint32_t kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr uint32_t rotateLeft(uint32_t value, uint32_t count) { return (value << count) | (value >> (32 - count)); }

uint32_t readLittleEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeLittleEndian32(uint32_t value, uint8_t* bytes) {
  for (int k = 0; k < 4; ++k) bytes[k] = uint8_t(value >> (8 * k));
}

void transformBlock(uint32_t state[4], const uint8_t block[64]) {
  uint32_t words[16];
  for (int k = 0; k < 16; ++k) words[k] = readLittleEndian32(block + 4 * k);

  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int step = 0; step < 64; ++step) {
    int round = step / 16;
    uint32_t mix;
    int wordIndex;
    switch (round) {
      case 0: mix = (b & c) | (~b & d); wordIndex = step; break;
      case 1: mix = (d & b) | (~d & c); wordIndex = (5 * step + 1) % 16; break;
      case 2: mix = b ^ c ^ d; wordIndex = (3 * step + 5) % 16; break;
      default: mix = c ^ (b | ~d); wordIndex = (7 * step) % 16; break;
    }
    uint32_t rotated = rotateLeft(a + mix + kSine[step] + words[wordIndex], kShift[round][step % 4]);
    a = d;
    d = c;
    c = b;
    b = b + rotated;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void md5Init(Md5Context& context) {
  context.bitCount[0] = context.bitCount[1] = 0;
  context.state[0] = 0x67452301;
  context.state[1] = 0xefcdab89;
  context.state[2] = 0x98badcfe;
  context.state[3] = 0x10325476;
}

void md5Update(Md5Context& context, const void* bytes, int64_t count) {
  if (count <= 0) return;
  const auto* input = static_cast<const uint8_t*>(bytes);
  auto length = static_cast<uint64_t>(count);

  size_t buffered = (context.bitCount[0] >> 3) & 63;
  uint64_t bits = (uint64_t(context.bitCount[1]) << 32 | context.bitCount[0]) + (length << 3);
  context.bitCount[0] = uint32_t(bits);
  context.bitCount[1] = uint32_t(bits >> 32);

  size_t room = 64 - buffered;
  if (length < room) {
    std::memcpy(context.block + buffered, input, length);
    return;
  }
  std::memcpy(context.block + buffered, input, room);
  transformBlock(context.state, context.block);
  uint64_t offset = room;
  for (; offset + 64 <= length; offset += 64) transformBlock(context.state, input + offset);
  std::memcpy(context.block, input + offset, length - offset);
}

void md5Final(Md5Context& context, uint8_t digest[kMd5DigestSize]) {
  uint8_t lengthBytes[8];
  writeLittleEndian32(context.bitCount[0], lengthBytes);
  writeLittleEndian32(context.bitCount[1], lengthBytes + 4);

  static constexpr uint8_t kPadding[64] = {0x80};
  size_t buffered = (context.bitCount[0] >> 3) & 63;
  size_t padding = buffered < 56 ? 56 - buffered : 120 - buffered;
  md5Update(context, kPadding, int64_t(padding));
  md5Update(context, lengthBytes, 8);

  for (int k = 0; k < 4; ++k) writeLittleEndian32(context.state[k], digest + 4 * k);
}

std::string md5Hex(std::string_view bytes, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  Md5Context context;
  md5Init(context);
  md5Update(context, bytes.data(), static_cast<int64_t>(bytes.size()));
  uint8_t digest[kMd5DigestSize];
  md5Final(context, digest);
  std::string hex;
  for (const uint8_t byte : digest) {
    hex += digits[byte >> 4];
    hex += digits[byte & 0xF];
  }
  return hex;
}

}  // namespace quarix
