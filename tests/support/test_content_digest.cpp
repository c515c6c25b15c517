// The fingerprint that tells a renderer whether a mesh's arrays changed:
// every single change of a byte, anywhere in blocks and tails, must show.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/content_digest.h"

namespace quarix {
namespace {

TEST(ContentDigest, SameBytesSameDigestAndTheSeedCounts) {
  const std::vector<unsigned char> bytes(100, 7);
  EXPECT_EQ(contentDigest(bytes.data(), bytes.size()), contentDigest(bytes.data(), bytes.size()));
  EXPECT_NE(contentDigest(bytes.data(), bytes.size(), 1), contentDigest(bytes.data(), bytes.size(), 2));
}

// Lengths around the 32-byte blocks and the 8-byte words; a flip of any one
// bit of any byte changes the digest, and so does one more zero byte.
TEST(ContentDigest, EveryFlippedBitAndEveryLengthGivesAnotherDigest) {
  for (size_t length : {0u, 1u, 7u, 8u, 9u, 31u, 32u, 33u, 63u, 64u, 65u, 200u}) {
    std::vector<unsigned char> bytes(length + 1, 0);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    const uint64_t original = contentDigest(bytes.data(), length);
    std::set<uint64_t> seen{original};
    for (size_t i = 0; i < length; ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        bytes[i] ^= static_cast<unsigned char>(1 << bit);
        EXPECT_TRUE(seen.insert(contentDigest(bytes.data(), length)).second) << "length " << length << " byte " << i;
        bytes[i] ^= static_cast<unsigned char>(1 << bit);
      }
    }
    bytes[length] = 0;
    EXPECT_NE(contentDigest(bytes.data(), length + 1), original) << "length " << length;
  }
}

}  // namespace
}  // namespace quarix
