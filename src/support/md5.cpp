/*
 * Feeds bytes through a libcrypto digest kept in the caller's context, which md5Init must fill
 * first; md5Hex uses a local one.
 */
#include "support/md5.h"

#include <cstring>

namespace quarix {

void md5Init(Md5Context& context) { context.digest.emplace(DigestAlgorithm::md5); }

void md5Update(Md5Context& context, const void* bytes, int64_t count) {
  // Tested before the cast, which would turn -1 into a huge size.
  if (count <= 0 || !context.digest) return;
  context.digest->update(bytes, static_cast<size_t>(count));
}

void md5Final(Md5Context& context, uint8_t digest[kMd5DigestSize]) {
  const std::string bytes = context.digest ? context.digest->finish() : std::string();
  std::memset(digest, 0, kMd5DigestSize);
  // A result of another length, such as the empty one without md5Init, leaves the zeros.
  if (bytes.size() == kMd5DigestSize) std::memcpy(digest, bytes.data(), kMd5DigestSize);
}

std::string md5Hex(std::string_view bytes, bool upperCase) {
  EvpDigest digest(DigestAlgorithm::md5);
  digest.update(bytes.data(), bytes.size());
  return hexDigits(digest.finish(), upperCase);
}

}  // namespace quarix
