// The static codes end to end: what a coder writer chooses and writes, a
// coder reader reads back, symbol for symbol, for alphabets that take each
// of the reader's paths (codes longer than its first table step, fixed
// widths, a single symbol, run mode with long runs).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "images/apt/apt_bit_reader.h"
#include "images/apt/apt_bit_writer.h"
#include "images/apt/apt_model_reader.h"
#include "images/apt/apt_model_writer.h"

namespace quarix::apt {
namespace {

// Each symbol `copies[s]` times, interleaved by a fixed shuffle.
std::vector<uint8_t> sequence(const std::vector<uint32_t>& copies, uint32_t seed) {
  std::vector<uint8_t> symbols;
  for (size_t s = 0; s < copies.size(); ++s) symbols.insert(symbols.end(), copies[s], static_cast<uint8_t>(s));
  uint32_t state = seed;
  for (size_t i = symbols.size(); i > 1; --i) {
    state = state * 1664525u + 1013904223u;
    std::swap(symbols[i - 1], symbols[(state >> 8) % i]);
  }
  return symbols;
}

struct Written {
  std::string bytes;
  int32_t longestCode;
  bool runMode;
};

Written write(const std::vector<uint8_t>& symbols) {
  Written written;
  AptBitWriter out(written.bytes);
  CoderWriter coder;
  for (uint8_t s : symbols) coder.feed(s);
  coder.finish(out);
  for (uint8_t s : symbols) coder.write(out, s);
  out.flush();
  written.longestCode = coder.a.kind == 0 ? coder.a.width : coder.a.code.maxLength;
  written.runMode = coder.runMode;
  return written;
}

TEST(AptCodes, CodersReadBackWhatTheyWrote) {
  std::vector<uint32_t> halving(40);  // counts halving down to 1: codes up to 12 bits
  for (size_t s = 0; s < halving.size(); ++s) halving[s] = s < 12 ? 4096u >> s : 1u;
  std::vector<uint32_t> halvingNoRuns = halving;  // the two most frequent under half: no run mode
  halvingNoRuns[0] = halvingNoRuns[1] = 700;
  const std::vector<uint32_t> uniform(256, 3);
  const std::vector<uint32_t> single = {0, 0, 0, 0, 0, 500};
  std::vector<uint32_t> runs(10, 2);  // long runs of the most frequent symbol
  runs[7] = 5000;
  runs[3] = 40;
  const struct {
    const char* name;
    std::vector<uint32_t> copies;
    bool runMode;
    int32_t longerThan;  // the model's longest code must exceed this
  } cases[] = {
      {"halving counts, run mode", halving, true, ModelReader::kPrimaryBits},
      {"halving counts", halvingNoRuns, false, ModelReader::kPrimaryBits},
      {"every byte alike", uniform, false, 7},
      {"a single symbol", single, false, -1},
      {"long runs", runs, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> symbols = sequence(c.copies, 17);
    const Written written = write(symbols);
    EXPECT_EQ(written.runMode, c.runMode);
    EXPECT_GT(written.longestCode, c.longerThan);
    AptBitReader bits(reinterpret_cast<const uint8_t*>(written.bytes.data()), written.bytes.size());
    CoderReader coder;
    coder.readHeader(bits);
    size_t mismatches = 0;
    for (uint8_t expected : symbols) mismatches += coder.read(bits) != expected ? 1 : 0;
    EXPECT_EQ(mismatches, 0u);
  }
}

}  // namespace
}  // namespace quarix::apt
