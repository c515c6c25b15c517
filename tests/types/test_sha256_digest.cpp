/*
 * Checks sha256 in two ways: against fixed digests, and against LLVM's implementation on
 * pseudo-random bytes. The fixed digests are hex text, so the first test passes each result
 * through hex before comparing. The second compares the raw digests and needs no conversion.
 */
#include "compiler/cache/sha256_digest.h"

#include <random>
#include <string>

#include <gtest/gtest.h>
#include <llvm/ADT/ArrayRef.h>
#include <llvm/Support/SHA256.h>

namespace quarix {
namespace {

// The high half of each byte comes first and zeros are kept, so 0x0b gives "0b" and the text has
// two digits for every byte.
std::string hex(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

// Published test vectors, including the lengths around the padding's edge.
TEST(Sha256, GivesThePublishedDigests) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(sha256(c.message.data(), c.message.size())), c.digest) << c.message.size() << " bytes";
  }
}

// Whatever rounds this processor uses agree with LLVM's at every length
// across several blocks, from every alignment.
TEST(Sha256, TheFastRoundsAgreeWithLlvms) {
  // The fixed seed gives the same bytes on every run, so a reported size and start can be
  // reproduced.
  std::mt19937 random(17);
  std::string bytes(600, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  for (size_t start = 0; start < 4; ++start) {
    // The bound shrinks with the start, so no read passes the buffer: from start 3 the longest
    // input is 597 bytes.
    for (size_t size = 0; size + start <= bytes.size(); ++size) {
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + start;
      ASSERT_EQ(sha256(data, size), llvm::SHA256::hash(llvm::ArrayRef<uint8_t>(data, size)))
          << size << " bytes from " << start;
    }
  }
}

}  // namespace
}  // namespace quarix
