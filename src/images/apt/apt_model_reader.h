#pragma once
// The reading side of APT1's static codes: a model (fixed-width symbols or
// a canonical code of at most 12 bits, both decoded by one table lookup) and a
// coder (model A, plus model B and the triple state in run mode).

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

  void readHeader(AptBitReader& bits);
  uint32_t read(AptBitReader& bits) const {
    const uint16_t entry = lookup[bits.peek(maxLength)];
    bits.consume(entry >> 8);
    return entry & 0xFFu;
  }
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
  uint32_t read(AptBitReader& bits) {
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
    } else {
      triple = (triple * 3) & 0xFFu;
    }
    triplePosition = triplePosition == 2 ? 0 : triplePosition + 1;
    switch ((triple / 9) % 3) {
      case 2: return frequent1;
      case 1: return frequent2;
      default: return a.read(bits);
    }
  }
};

}  // namespace quarix::apt
