/*
 * Turns the code tables in a stream header into lookup arrays indexed by upcoming bits. A coder
 * header reads its run settings, then one model, or two in run mode. Each model first expands its
 * codes into a flat table whose entries hold the symbol in the low byte and the code length in the
 * high byte, then splits that table into two levels. Malformed tables throw AptStreamError, which
 * leaves the model partly updated.
 */
#include "images/apt/apt_model_reader.h"

#include <array>

#include "images/apt/apt_format.h"

namespace quarix::apt {

namespace {
constexpr char kBadCodeLength[] = "Malformed stream: code length above 12";
constexpr char kBadSymbolWidth[] = "Malformed stream: symbol width above 8";
constexpr char kBadHuffmanTable[] = "Malformed stream: incomplete or oversubscribed Huffman table";
}  // namespace

void ModelReader::readHeader(AptBitReader& bits) {
  readLookup(bits);
  splitLookup();
}

// Needs lookup and maxLength from readLookup. Each primary slot stands for a block of
// 2^secondaryBits flat entries; with no secondary bits the block is one entry and primary is a
// plain copy.
void ModelReader::splitLookup() {
  secondaryBits = maxLength > kPrimaryBits ? maxLength - kPrimaryBits : 0;
  const size_t block = size_t{1} << secondaryBits;
  primary.resize(lookup.size() / block);
  secondary.clear();
  for (size_t i = 0; i < primary.size(); ++i) {
    const uint16_t entry = lookup[i * block];
    // A code no longer than the primary bits fills its whole block.
    if ((entry >> 8) <= kPrimaryBits) {
      primary[i] = entry;
      continue;
    }
    // The block number must be taken before the insert grows secondary.
    primary[i] = static_cast<uint16_t>(kLong | (secondary.size() / block));
    secondary.insert(secondary.end(), lookup.begin() + static_cast<std::ptrdiff_t>(i * block),
                     lookup.begin() + static_cast<std::ptrdiff_t>((i + 1) * block));
  }
}

void ModelReader::readLookup(AptBitReader& bits) {
  coded = bits.readBit() != 0;
  bool implicit = false;
  uint32_t firstSymbol = 0;
  maxLength = 0;
  if (coded) {
    maxLength = static_cast<int32_t>(bits.readBits(4));
    if (maxLength > kMaxCodeLength) throw AptStreamError(kBadCodeLength);
    implicit = bits.readBit() != 0;
    if (implicit) firstSymbol = bits.readBits(2);
  }
  width = static_cast<int32_t>(bits.readBits(4));
  if (width > 8) throw AptStreamError(kBadSymbolWidth);
  if (!coded) {
    // Fixed-width symbols are their own codes: a table of every value.
    maxLength = width;
    lookup.resize(size_t{1} << width);
    for (size_t i = 0; i < lookup.size(); ++i) lookup[i] = static_cast<uint16_t>(i | static_cast<size_t>(width) << 8);
    return;
  }

  std::array<uint32_t, kMaxCodeLength + 1> counts{};
  uint32_t symbolCount = 0;
  for (int32_t length = 1; length <= maxLength; ++length) {
    counts[static_cast<size_t>(length)] = bits.readBits(8);
    symbolCount += counts[static_cast<size_t>(length)];
  }
  if (maxLength == 0) symbolCount = 1;
  // Checked before the symbols are stored, since the array holds 256 and implicit symbols must fit
  // a byte.
  if (symbolCount > 256 || (implicit && firstSymbol + symbolCount > 256)) throw AptStreamError(kBadHuffmanTable);

  std::array<uint8_t, 256> symbols{};
  for (uint32_t i = 0; i < symbolCount; ++i) {
    symbols[i] = static_cast<uint8_t>(implicit ? firstSymbol + i : bits.readBits(width));
  }

  lookup.assign(size_t{1} << maxLength, 0);
  if (maxLength == 0) {
    lookup[0] = symbols[0];  // the one symbol takes no bits
    return;
  }
  // Canonical codes: each length continues the running code, shifted left.
  uint32_t code = 0;
  uint32_t next = 0;
  size_t filled = 0;
  // Counts 1, 1, 2 give codes 0, 10, 110 and 111, which fill 4 + 2 + 1 + 1 = 8 entries.
  for (int32_t length = 1; length <= maxLength; ++length) {
    for (uint32_t i = 0; i < counts[static_cast<size_t>(length)]; ++i, ++code, ++next) {
      // An oversubscribed length stops here, before its code could index past the end of lookup.
      if (code >= (1u << length)) throw AptStreamError(kBadHuffmanTable);
      const uint32_t spread = 1u << (maxLength - length);
      const auto entry = static_cast<uint16_t>(symbols[next] | (length << 8));
      for (uint32_t j = 0; j < spread; ++j) lookup[(code << (maxLength - length)) + j] = entry;
      filled += spread;
    }
    code <<= 1;
  }
  // Every peek must land on a code: a table with holes is refused.
  if (filled != lookup.size()) throw AptStreamError(kBadHuffmanTable);
}

void CoderReader::readHeader(AptBitReader& bits) {
  // Run state restarts with each header; b is left untouched outside run mode.
  runMode = bits.readBit() != 0;
  triplePosition = 0;
  runCount = 0;
  triple = 0;
  if (runMode) {
    frequent1 = bits.readBits(8);
    frequent2 = bits.readBits(8);
  }
  a.readHeader(bits);
  if (runMode) b.readHeader(bits);
}

}  // namespace quarix::apt
