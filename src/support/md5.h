#pragma once
// The MD5 message digest (RFC 1321), computed by libcrypto, in three steps:
// init, update, final.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/evp_digest.h"

namespace quarix {

struct Md5Context {
  std::optional<EvpDigest> digest;
};

inline constexpr int kMd5DigestSize = 16;

void md5Init(Md5Context& context);
// Does nothing for a count of 0 or less.
void md5Update(Md5Context& context, const void* bytes, int64_t count);
// Writes the 16 bytes of the digest (zeros if libcrypto failed, logged).
void md5Final(Md5Context& context, uint8_t digest[kMd5DigestSize]);

// The digest of the bytes as 32 hexadecimal digits.
std::string md5Hex(std::string_view bytes, bool upperCase);

}  // namespace quarix
