#pragma once
// The reading side of APT1's static codes: a model (fixed-width symbols or
// a canonical code of at most 12 bits, both decoded by table lookup) and a
// coder (model A, plus model B and the triple state in run mode).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/apt/apt_bit_reader.h"

namespace quarix::apt {

struct ModelReader {
  bool coded = false;
  int32_t width = 0;       // fixed-width symbols
  int32_t maxLength = 0;   // L, or the width of fixed-width symbols
  // Indexed by the next L bits: symbol in the low byte, code length above.
  std::vector<uint16_t> lookup;
  // The same in two steps, so that the tables in use stay in the nearest
  // cache: the first kPrimaryBits of the L bits index `primary`; codes
  // longer than that (rare, by their nature) continue in a block of
  // `secondary` chosen by the primary entry.
  static constexpr int32_t kPrimaryBits = 9;
  static constexpr uint16_t kLong = 0x8000;
  int32_t secondaryBits = 0;
  std::vector<uint16_t> primary;
  std::vector<uint16_t> secondary;

  void readHeader(AptBitReader& bits);
  uint32_t read(AptBitReader& bits) const {
    const uint32_t window = bits.peek(maxLength);
    uint16_t entry = primary[window >> secondaryBits];
    if ((entry & kLong) != 0) [[unlikely]] {
      entry = secondary[(static_cast<uint32_t>(entry & ~kLong) << secondaryBits) |
                        (window & ((1u << secondaryBits) - 1u))];
    }
    bits.consume(entry >> 8);
    return entry & 0xFFu;
  }

private:
  void readLookup(AptBitReader& bits);
  void splitLookup();
};

struct CoderReader {
  bool runMode = false;
  uint32_t frequent1 = 0;
  uint32_t frequent2 = 0;
  ModelReader a;
  ModelReader b;
  int32_t triplePosition = 0;
  int32_t runCount = 0;
  uint32_t triple = 0;

  void readHeader(AptBitReader& bits);
  // In run mode one symbol of model B stands for three positions, as
  // base-3 digits from the most significant: 2 is frequent1, 1 frequent2,
  // 0 a symbol of model A. Symbols above 26 are runs of 26.
  [[gnu::always_inline]] uint32_t read(AptBitReader& bits) {
    if (!runMode) return a.read(bits);
    if (triplePosition == 0) {
      if (runCount > 0) {
        --runCount;
        triple = 26;
      } else {
        const uint32_t symbol = b.read(bits);
        triple = symbol <= 26 ? symbol : 26;
        if (symbol > 26) runCount = static_cast<int32_t>(symbol) - 26;
      }
    }
    const uint8_t digit = kTripleDigits[triple][static_cast<size_t>(triplePosition)];
    triplePosition = triplePosition == 2 ? 0 : triplePosition + 1;
    if (digit == 2) return frequent1;
    if (digit == 1) return frequent2;
    return a.read(bits);
  }

private:
  static constexpr std::array<std::array<uint8_t, 3>, 27> kTripleDigits = [] {
    std::array<std::array<uint8_t, 3>, 27> digits{};
    for (uint32_t t = 0; t < 27; ++t) {
      digits[t] = {static_cast<uint8_t>(t / 9), static_cast<uint8_t>(t / 3 % 3), static_cast<uint8_t>(t % 3)};
    }
    return digits;
  }();
};

}  // namespace quarix::apt
