/*
 * Computes SHA-256, on x86-64 with the processor's SHA instructions when it has them and through
 * LLVM otherwise, with the same digest either way. The processor is asked once and the answer
 * kept. On the fast path the full 64-byte blocks are hashed straight from the caller's memory,
 * then the remainder is padded in a small buffer and run through the same block function, which
 * carries the state on from call to call.
 */
#include "compiler/cache/sha256_digest.h"

#include <cstring>

#include <llvm/ADT/ArrayRef.h>
#include <llvm/Support/SHA256.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace quarix {
namespace {

#if defined(__x86_64__)
constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The rounds on the SHA extensions. The state is kept as two vectors,
// ABEF and CDGH, the order the round instruction works in; the message
// schedule lives in four vectors that take turns.
__attribute__((target("sha,sse4.1,ssse3"))) void extensionBlocks(uint32_t state[8], const uint8_t* blocks,
                                                                   size_t count) {
  // Reverses the bytes within each 32-bit lane, as the message words are big-endian: 61 62 63 80
  // loads as 0x80636261 and becomes 0x61626380.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));   // A B C D
  __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));  // E F G H
  // The two shuffles give, from the highest lane down, C D A B and E F G H; the align and the
  // blend then pick A B E F and C D G H out of them.
  low = _mm_shuffle_epi32(low, 0xB1);
  high = _mm_shuffle_epi32(high, 0x1B);
  __m128i abef = _mm_alignr_epi8(low, high, 8);
  __m128i cdgh = _mm_blend_epi16(high, low, 0xF0);

  for (; count > 0; --count, blocks += 64) {
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    __m128i message[4];
    // Sixteen groups of four rounds make the 64 rounds, and slot group % 4 holds the four message
    // words of the current group.
    for (int group = 0; group < 16; ++group) {
      __m128i& current = message[group % 4];
      if (group < 4) {
        current = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * group)), byteSwap);
      }
      __m128i words =
          _mm_add_epi32(current, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * group])));
      // Two rounds use the two low words. The result is the new ABEF, while the old ABEF serves as
      // the new CDGH, so the variables swap roles here and swap back at the second call.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
      // Finishes the words of the next group, so groups 3 to 14 provide for groups 4 to 15. The
      // align picks the words seven places back, and they must be added before msg2, which works
      // on the finished sum.
      if (group >= 3 && group <= 14) {
        __m128i& next = message[(group + 1) % 4];
        next = _mm_add_epi32(next, _mm_alignr_epi8(current, message[(group + 3) % 4], 4));
        next = _mm_sha256msg2_epu32(next, current);
      }
      // Moves the two upper words down, where the round instruction reads them.
      words = _mm_shuffle_epi32(words, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
      // Starts the words needed three groups later, so it stops after group 12. It overwrites the
      // slot that the align above still reads unchanged, so it has to come after that step.
      if (group >= 1 && group <= 12) {
        __m128i& previous = message[(group + 3) % 4];
        previous = _mm_sha256msg1_epu32(previous, current);
      }
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }

  // Undoes the opening shuffles, so the state is stored as A to H again and the next call can load
  // it.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

bool hasShaExtensions() {
  // Leaf 7 overwrites the registers, so the leaf 1 bits are saved first. All three features must
  // be there, because the block function is compiled to use them and would fault without them.
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  const bool ssse3 = (ecx & bit_SSSE3) != 0;
  const bool sse41 = (ecx & bit_SSE4_1) != 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return ssse3 && sse41 && (ebx & bit_SHA) != 0;
}

// The whole message on the extensions: its blocks, then the tail, the one
// bit, zeros and the length in bits, in one or two blocks.
Sha256Digest extensionDigest(const uint8_t* data, size_t size) {
  uint32_t state[8];
  std::memcpy(state, kInitialState, sizeof state);
  const size_t whole = size / 64;
  if (whole > 0) extensionBlocks(state, data, whole);

  uint8_t tail[128] = {};
  const size_t left = size % 64;
  // Skipped when nothing is left, since memcpy must not be given a null pointer even for zero
  // bytes, and an empty message may come with one.
  if (left > 0) std::memcpy(tail, data + whole * 64, left);
  tail[left] = 0x80;
  // The 0x80 byte and the 8 length bytes must fit behind the remainder: 55 + 1 + 8 fills one block
  // of 64 exactly, while 56 needs a second.
  const size_t tailLength = left < 56 ? 64 : 128;
  const uint64_t bits = static_cast<uint64_t>(size) * 8;
  // Big-endian, lowest byte last: a 3-byte message has 24 bits, so tail[63] becomes 24 and the
  // seven bytes before it 0.
  for (int i = 0; i < 8; ++i) tail[tailLength - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  extensionBlocks(state, tail, tailLength / 64);

  Sha256Digest digest;
  for (int i = 0; i < 8; ++i) {
    digest[4 * i] = static_cast<uint8_t>(state[i] >> 24);
    digest[4 * i + 1] = static_cast<uint8_t>(state[i] >> 16);
    digest[4 * i + 2] = static_cast<uint8_t>(state[i] >> 8);
    digest[4 * i + 3] = static_cast<uint8_t>(state[i]);
  }
  return digest;
}
#endif

}  // namespace

Sha256Digest sha256(const void* bytes, size_t size) {
  const auto* data = static_cast<const uint8_t*>(bytes);
#if defined(__x86_64__)
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const bool extensions = hasShaExtensions();
  if (extensions) return extensionDigest(data, size);
#endif
  return llvm::SHA256::hash(llvm::ArrayRef<uint8_t>(data, size));
}

}  // namespace quarix
