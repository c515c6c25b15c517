/*
 * Checks MD5 against known digests and checks that the way a message is cut into update calls does
 * not change its digest. digestInPieces takes a fresh context through init, update and final in
 * that order, and hex turns the raw bytes into the lower-case text in which the expected values
 * are written. The last test makes these calls itself, because it needs counts of zero and below,
 * which digestInPieces never passes on.
 */
#include "support/md5.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace quarix {
namespace {

std::string hex(const uint8_t digest[kMd5DigestSize]) {
  std::string text;
  // Two hex digits and the terminating null that snprintf writes.
  char pair[3];
  for (int k = 0; k < kMd5DigestSize; ++k) {
    std::snprintf(pair, sizeof pair, "%02x", digest[k]);
    text += pair;
  }
  return text;
}

std::string digestInPieces(const std::string& message, size_t pieceSize) {
  Md5Context context;
  md5Init(context);
  // An empty message skips the loop, so its digest comes from init and final alone. The last piece
  // is cut to what is left: 200 bytes in pieces of 128 go in as 128 and 72.
  for (size_t offset = 0; offset < message.size(); offset += pieceSize) {
    size_t length = std::min(pieceSize, message.size() - offset);
    md5Update(context, message.data() + offset, int64_t(length));
  }
  uint8_t digest[kMd5DigestSize];
  md5Final(context, digest);
  return hex(digest);
}

struct Md5Case {
  const char* message;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
constexpr Md5Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, Rfc1321TestSuite) {
  // The piece size of 1000 is above the longest message, 80 bytes, so each non-empty message goes
  // in with a single update.
  for (const Md5Case& c : kRfc1321Suite) EXPECT_EQ(digestInPieces(c.message, 1000), c.digest) << '"' << c.message << '"';
}

TEST(Md5, PiecesGiveTheSameDigestAsOneCall) {
  // 200 bytes cross several block boundaries; the piece sizes split blocks
  // unevenly, land exactly on 64 and straddle the 56-byte padding limit.
  std::string message;
  for (int k = 0; k < 200; ++k) message += char('a' + k % 26);
  std::string whole = digestInPieces(message, message.size());
  for (size_t pieceSize : {1, 3, 55, 56, 63, 64, 65, 128}) EXPECT_EQ(digestInPieces(message, pieceSize), whole) << pieceSize;
}

TEST(Md5, NonPositiveCountsAreIgnored) {
  Md5Context context;
  md5Init(context);
  md5Update(context, "ignored", 0);
  md5Update(context, "ignored", -5);
  md5Update(context, "abc", 3);
  uint8_t digest[kMd5DigestSize];
  md5Final(context, digest);
  EXPECT_EQ(hex(digest), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace quarix
