// The digest trailer of compiled programs: what is refused before LLVM's
// bitcode reader sees the bytes.
#include <gtest/gtest.h>

#include <string>

#include "host/compiled_program_seal.h"

namespace quarix {
namespace {

const std::string kBitcode = std::string("BC\xC0\xDE", 4) + "a compiled program's records";

std::optional<size_t> lengthOf(const std::string& bytes) {
  return sealedBitcodeLength(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(CompiledProgramSeal, AnIntactFileGivesTheBitcodeLength) {
  EXPECT_EQ(lengthOf(sealCompiledProgram(kBitcode)), kBitcode.size());
  // Empty bitcode still seals and checks: LLVM then refuses it itself.
  EXPECT_EQ(lengthOf(sealCompiledProgram("")), 0u);
}

TEST(CompiledProgramSeal, DamagedOrUnsealedFilesAreRefused) {
  const std::string sealed = sealCompiledProgram(kBitcode);
  struct Case {
    const char* why;
    std::string bytes;
  };
  std::string flippedCode = sealed;
  flippedCode[5] ^= 0x01;
  std::string flippedDigest = sealed;
  flippedDigest[sealed.size() - 1] ^= 0x80;
  std::string flippedMark = sealed;
  flippedMark[kBitcode.size()] = 'q';
  const Case cases[] = {
      {"no trailer at all (written before the digest, or by hand)", kBitcode},
      {"one bit of the bitcode changed", flippedCode},
      {"one bit of the digest changed", flippedDigest},
      {"the mark is wrong", flippedMark},
      {"cut short by one byte", sealed.substr(0, sealed.size() - 1)},
      {"more bytes after the trailer", sealed + "x"},
      {"shorter than a trailer", sealed.substr(0, kCompiledProgramSealSize - 1)},
      {"empty", ""},
  };
  for (const Case& c : cases) EXPECT_FALSE(lengthOf(c.bytes).has_value()) << c.why;
  EXPECT_FALSE(sealedBitcodeLength(nullptr, 0).has_value());
}

}  // namespace
}  // namespace quarix
