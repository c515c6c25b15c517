#pragma once
// The writing side of APT1's static codes. A coder gathers the symbols of a
// pass, then chooses run mode and its models' codes from their counts and
// writes its header; the next pass codes the same symbols again.

#include <array>
#include <cstdint>
#include <vector>

#include "images/apt/apt_bit_writer.h"

namespace quarix::apt {

// Code lengths for the counts by the optimal Huffman procedure (ties toward
// the lower symbol), limited to 12 bits; lengths[s] is 0 for unused symbols
// and for a single used symbol. bits[l] is the number of codes of length l;
// list holds the symbols in order of increasing length. False when some
// length holds more codes than its count byte can state.
struct CodeLengths {
  std::array<uint8_t, 256> lengths{};
  std::array<uint32_t, 33> bits{};
  std::vector<uint8_t> list;
  int32_t maxLength = 0;
};
bool buildCodeLengths(const std::array<uint64_t, 256>& counts, CodeLengths& result);

struct ModelWriter {
  std::array<uint64_t, 256> counts{};
  int32_t kind = 0;  // 0 fixed width, 1 explicit list, 2 implicit list
  int32_t width = 0;
  CodeLengths code;
  std::array<uint16_t, 256> codes{};

  void clear() { *this = ModelWriter{}; }
  // Chooses the kind from the counts and writes the header.
  void finish(AptBitWriter& out);
  void write(AptBitWriter& out, uint32_t symbol) const {
    if (kind == 0) {
      out.writeBits(symbol, width);
    } else {
      out.writeBits(codes[symbol], code.lengths[symbol]);
    }
  }
};

struct CoderWriter {
  std::vector<uint8_t> symbols;  // this pass's symbols, for the run analysis
  bool runMode = false;
  uint32_t frequent1 = 0;
  uint32_t frequent2 = 0;
  ModelWriter a;
  ModelWriter b;
  std::vector<uint8_t> runs;
  size_t runIndex = 0;
  int32_t triplePosition = 0;
  int32_t runCount = 0;

  void reset();
  void feed(uint32_t symbol) { symbols.push_back(static_cast<uint8_t>(symbol)); }
  void finish(AptBitWriter& out);
  void write(AptBitWriter& out, uint32_t symbol);
};

}  // namespace quarix::apt
