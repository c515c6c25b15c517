/*
 * Turns the symbols gathered in one pass into the codes the next pass writes with, choosing
 * between coding forms by their estimated bit cost. CoderWriter::finish counts the symbols, in run
 * mode splits them between triples for model B and the rest for model A, and lets each model pick
 * its code and send its header. CoderWriter::write then replays the same sequence against those
 * runs. The order is therefore reset, feed, finish once, and write with the symbols exactly as
 * fed.
 */
#include "images/apt/apt_model_writer.h"

#include <limits>

#include "images/apt/apt_format.h"

namespace quarix::apt {

namespace {

constexpr int32_t kMaxHuffmanDepth = 256;

int32_t bitLength(uint32_t value) {
  int32_t length = 0;
  while (value != 0) {
    ++length;
    value >>= 1;
  }
  return length;
}

// The least count above zero, ties toward the lower symbol; -1 when none.
int32_t leastCount(const std::array<uint64_t, 256>& counts, int32_t except) {
  int32_t best = -1;
  for (int32_t s = 0; s < 256; ++s) {
    if (s == except || counts[static_cast<size_t>(s)] == 0) continue;
    if (best < 0 || counts[static_cast<size_t>(s)] < counts[static_cast<size_t>(best)]) best = s;
  }
  return best;
}

// Bits of the model against fixed-width coding, by the header-cost rule.
int64_t savingOf(const CodeLengths& code, const std::array<uint64_t, 256>& realCounts, int32_t width,
                 uint64_t total, bool explicitList) {
  // Besides 8 bits per length, a coded model sends 4 bits of maxLength and 1 bit for the list
  // kind, hence the 5. The width is sent either way and cancels out.
  int64_t saving = static_cast<int64_t>(width) * static_cast<int64_t>(total) - (8 * code.maxLength + 5);
  if (explicitList) saving -= static_cast<int64_t>(width) * static_cast<int64_t>(code.list.size());
  for (int32_t s = 0; s < 256; ++s) {
    saving -= static_cast<int64_t>(code.lengths[static_cast<size_t>(s)]) *
              static_cast<int64_t>(realCounts[static_cast<size_t>(s)]);
  }
  return saving;
}

}  // namespace

bool buildCodeLengths(const std::array<uint64_t, 256>& counts, CodeLengths& result) {
  result = CodeLengths{};
  std::array<uint64_t, 256> frequency = counts;
  std::array<int32_t, 256> codeSize{};
  std::array<int32_t, 256> others;
  others.fill(-1);
  int32_t used = 0;
  for (uint64_t count : counts) used += count > 0 ? 1 : 0;
  if (used == 0) return true;
  // A lone symbol keeps length 0 and maxLength stays 0, so once the header names it, writing it
  // takes no bits.
  if (used == 1) {
    result.list.push_back(static_cast<uint8_t>(leastCount(counts, -1)));
    return true;
  }
  // Each turn merges the two rarest trees: c1 keeps the joint count, c2 drops out, and all their
  // symbols go one level deeper. others chains the symbols of a tree, and c2's chain is hung on
  // the end of c1's. Counts 1, 1, 2 give lengths 2, 2, 1.
  for (;;) {
    int32_t c1 = leastCount(frequency, -1);
    const int32_t c2Start = leastCount(frequency, c1);
    if (c2Start < 0) break;
    int32_t c2 = c2Start;
    frequency[static_cast<size_t>(c1)] += frequency[static_cast<size_t>(c2)];
    frequency[static_cast<size_t>(c2)] = 0;
    ++codeSize[static_cast<size_t>(c1)];
    while (others[static_cast<size_t>(c1)] >= 0) {
      c1 = others[static_cast<size_t>(c1)];
      ++codeSize[static_cast<size_t>(c1)];
    }
    others[static_cast<size_t>(c1)] = c2;
    ++codeSize[static_cast<size_t>(c2)];
    while (others[static_cast<size_t>(c2)] >= 0) {
      c2 = others[static_cast<size_t>(c2)];
      ++codeSize[static_cast<size_t>(c2)];
    }
  }
  std::array<uint32_t, kMaxHuffmanDepth + 1> bits{};
  int32_t longest = 0;
  for (int32_t size : codeSize) {
    if (size == 0) continue;
    ++bits[static_cast<size_t>(size)];
    longest = std::max(longest, size);
  }
  // Moves codes up from below the 12-bit limit, keeping the code complete.
  for (int32_t i = longest; i > kMaxCodeLength; --i) {
    while (bits[static_cast<size_t>(i)] > 0) {
      // One of two sibling codes at length i takes their prefix at i - 1; the other pairs up with
      // a code of length j, both at j + 1. Two codes at 13 and one at 11 become three at 12, and
      // 2/8192 + 1/2048 = 3/4096, so the code stays complete.
      int32_t j = i - 2;
      while (bits[static_cast<size_t>(j)] == 0) --j;
      bits[static_cast<size_t>(i)] -= 2;
      bits[static_cast<size_t>(i - 1)] += 1;
      bits[static_cast<size_t>(j + 1)] += 2;
      bits[static_cast<size_t>(j)] -= 1;
    }
  }
  // The list is ordered by the unlimited sizes. Limiting changes how many codes a length has but
  // not their total, so the final lengths can be dealt out along it.
  for (int32_t length = 1; length <= longest; ++length) {
    for (int32_t s = 0; s < 256; ++s) {
      if (codeSize[static_cast<size_t>(s)] == length) result.list.push_back(static_cast<uint8_t>(s));
    }
  }
  size_t next = 0;
  bool fits = true;
  for (int32_t length = 1; length <= kMaxCodeLength; ++length) {
    result.bits[static_cast<size_t>(length)] = bits[static_cast<size_t>(length)];
    // Equal counts for all 256 symbols give 256 codes of 8 bits, one more than the 8-bit count
    // field can hold.
    if (bits[static_cast<size_t>(length)] > 255) fits = false;
    if (bits[static_cast<size_t>(length)] > 0) result.maxLength = length;
    for (uint32_t k = 0; k < bits[static_cast<size_t>(length)]; ++k) {
      result.lengths[result.list[next++]] = static_cast<uint8_t>(length);
    }
  }
  return fits;
}

void ModelWriter::finish(AptBitWriter& out) {
  uint64_t total = 0;
  int32_t first = -1;
  int32_t last = -1;
  for (int32_t s = 0; s < 256; ++s) {
    if (counts[static_cast<size_t>(s)] == 0) continue;
    total += counts[static_cast<size_t>(s)];
    if (first < 0) first = s;
    last = s;
  }
  width = last < 0 ? 0 : bitLength(static_cast<uint32_t>(last));
  kind = 0;
  constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
  int64_t explicitSaving = kNone;
  int64_t implicitSaving = kNone;
  CodeLengths explicitCode;
  CodeLengths implicitCode;
  if (first >= 0 && buildCodeLengths(counts, explicitCode)) {
    explicitSaving = savingOf(explicitCode, counts, width, total, true);
  }
  if (first >= 0 && first <= 3 && last <= 200) {
    // Counts made strictly decreasing give lengths that grow with the
    // symbol, so the list is first, first + 1, ... and need not be sent.
    std::array<uint64_t, 256> raised{};
    // The factor 256 leaves room for the steps of 1 added below. Counts 5, 0, 7 become 1280, 0,
    // 1792 and then 1794, 1793, 1792; the unused middle symbol gets a code too, because an
    // implicit list has no gaps.
    for (int32_t s = first; s <= last; ++s) raised[static_cast<size_t>(s)] = counts[static_cast<size_t>(s)] * 256;
    for (int32_t s = last - 1; s >= first; --s) {
      if (raised[static_cast<size_t>(s)] <= raised[static_cast<size_t>(s + 1)]) {
        raised[static_cast<size_t>(s)] = raised[static_cast<size_t>(s + 1)] + 1;
      }
    }
    if (buildCodeLengths(raised, implicitCode)) implicitSaving = savingOf(implicitCode, counts, width, total, false);
  }
  if (explicitSaving > 0 || implicitSaving > 0) {
    if (explicitSaving > implicitSaving) {
      kind = 1;
      code = explicitCode;
    } else {
      kind = 2;
      code = implicitCode;
    }
  }

  out.writeBit(kind != 0 ? 1 : 0);
  if (kind != 0) {
    out.writeBits(static_cast<uint32_t>(code.maxLength), 4);
    out.writeBit(kind == 2 ? 1 : 0);
    if (kind == 2) out.writeBits(static_cast<uint32_t>(first), 2);
  }
  out.writeBits(static_cast<uint32_t>(width), 4);
  if (kind == 0) return;
  for (int32_t length = 1; length <= code.maxLength; ++length) out.writeBits(code.bits[static_cast<size_t>(length)], 8);
  if (kind == 1) {
    for (uint8_t symbol : code.list) out.writeBits(symbol, width);
  }
  // Canonical codes count up within a length and double at the next, so the header's counts and
  // list are enough to rebuild them. One code of length 1 and two of length 2 give 0, 10 and 11.
  uint32_t running = 0;
  size_t next = 0;
  for (int32_t length = 1; length <= code.maxLength; ++length) {
    for (uint32_t k = 0; k < code.bits[static_cast<size_t>(length)]; ++k) codes[code.list[next++]] = static_cast<uint16_t>(running++);
    running <<= 1;
  }
}

void CoderWriter::reset() {
  symbols.clear();
  runs.clear();
  runMode = false;
  frequent1 = 0;
  frequent2 = 0;
  a.clear();
  b.clear();
  runIndex = 0;
  triplePosition = 0;
  runCount = 0;
}

void CoderWriter::finish(AptBitWriter& out) {
  std::array<uint64_t, 256> histogram{};
  for (uint8_t symbol : symbols) ++histogram[symbol];
  uint32_t best = 0;
  for (uint32_t s = 1; s < 256; ++s) {
    if (histogram[s] > histogram[best]) best = s;
  }
  uint32_t second = best == 0 ? 1 : 0;
  for (uint32_t s = 0; s < 256; ++s) {
    if (s != best && histogram[s] > histogram[second]) second = s;
  }
  const uint64_t frequentCount = histogram[best] + histogram[second];
  // Run mode needs more than 15 frequent symbols that make up at least half the pass. A pass of
  // one repeated symbol is left to model A, which codes it in no bits.
  runMode = frequentCount > 15 && 2 * frequentCount >= symbols.size() && histogram[best] != symbols.size();
  frequent1 = best;
  frequent2 = second;
  a.clear();
  b.clear();
  runs.clear();
  if (runMode) {
    const size_t count = symbols.size();
    for (size_t i = 0; i < count; i += 3) {
      uint32_t triple = 0;
      for (size_t j = i; j < i + 3; ++j) {
        // Positions past the end count as frequent1, so they add nothing to model A and can let
        // the last triple join a run.
        const uint32_t symbol = j < count ? symbols[j] : frequent1;
        uint32_t digit = 0;
        if (symbol == frequent1) {
          digit = 2;
        } else if (symbol == frequent2) {
          digit = 1;
        } else {
          ++a.counts[symbol];
        }
        triple = triple * 3 + digit;
      }
      // An entry of 26 is one triple of frequent1 and 27 is two in a row. Stopping at 63 limits an
      // entry to 38 triples and keeps model B's symbols within 6 bits.
      if (triple == 26 && !runs.empty() && runs.back() >= 26 && runs.back() <= 62) {
        ++runs.back();
      } else {
        runs.push_back(static_cast<uint8_t>(triple));
      }
    }
    for (uint8_t run : runs) ++b.counts[run];
  } else {
    a.counts = histogram;
  }
  out.writeBit(runMode ? 1 : 0);
  if (runMode) {
    out.writeBits(frequent1, 8);
    out.writeBits(frequent2, 8);
  }
  a.finish(out);
  if (runMode) b.finish(out);
  runIndex = 0;
  triplePosition = 0;
  runCount = 0;
}

void CoderWriter::write(AptBitWriter& out, uint32_t symbol) {
  if (!runMode) {
    a.write(out, symbol);
    return;
  }
  if (triplePosition == 0) {
    if (runCount > 0) {
      --runCount;
    } else {
      // The triple goes out before its model A symbols, since the reader needs the digits first.
      // An entry of 28 also covers the next two triples, which write nothing to model B.
      const uint8_t run = runs[runIndex++];
      b.write(out, run);
      if (run > 26) runCount = run - 26;
    }
  }
  triplePosition = triplePosition == 2 ? 0 : triplePosition + 1;
  if (symbol != frequent1 && symbol != frequent2) a.write(out, symbol);
}

}  // namespace quarix::apt
