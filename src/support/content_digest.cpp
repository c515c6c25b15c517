/*
 * Reduces a byte range to 64 bits: blocks of 32 bytes first, then the remaining words, then single
 * bytes, with finish mixing the result. Seed and size enter at the start, so inputs shorter than a
 * block depend on them too.
 */
#include "support/content_digest.h"

#include <cstring>

namespace quarix {
namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

inline uint64_t rotateLeft(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

inline uint64_t load64(const unsigned char* at) {
  uint64_t value = 0;
  // Copying allows any alignment; the word takes the machine's byte order, so digests differ
  // between little- and big-endian machines.
  std::memcpy(&value, at, sizeof value);
  return value;
}

inline uint64_t round(uint64_t lane, uint64_t word) { return rotateLeft(lane + word * kPrime2, 31) * kPrime1; }

inline uint64_t finish(uint64_t hash) {
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  return hash ^ (hash >> 32);
}

}  // namespace

// Four independent lanes over 32-byte blocks keep the multiplier busy, then
// the tail goes word by word and byte by byte.
uint64_t contentDigest(const void* data, size_t size, uint64_t seed) {
  const auto* at = static_cast<const unsigned char*>(data);
  const unsigned char* const end = at + size;
  uint64_t hash = seed + kPrime3 + size;
  if (size >= 32) {
    uint64_t lanes[4] = {seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1};
    for (; end - at >= 32; at += 32) {
      for (int i = 0; i < 4; ++i) lanes[i] = round(lanes[i], load64(at + 8 * i));
    }
    hash = rotateLeft(lanes[0], 1) + rotateLeft(lanes[1], 7) + rotateLeft(lanes[2], 12) + rotateLeft(lanes[3], 18);
    // Folds the lanes in one after another, which makes their order count.
    for (uint64_t lane : lanes) hash = (hash ^ round(0, lane)) * kPrime1 + kPrime3;
    hash += size;
  }
  // Of 45 bytes, 32 went through the lanes; this takes 8 and the byte loop the last 5.
  for (; end - at >= 8; at += 8) hash = rotateLeft(hash ^ round(0, load64(at)), 27) * kPrime1 + kPrime2;
  for (; at < end; ++at) hash = rotateLeft(hash ^ (*at * kPrime3), 11) * kPrime1;
  return finish(hash);
}

}  // namespace quarix
