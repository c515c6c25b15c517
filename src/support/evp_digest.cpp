/*
 * Computes MD5 and SHA-256 digests through libcrypto and writes bytes as hexadecimal text. The
 * constructor starts a context, update feeds it and finish takes the result once. One flag covers
 * both failure and completion, so later calls do nothing.
 */
#include "support/evp_digest.h"

#include <mutex>

#include <openssl/evp.h>

#include "support/log.h"

namespace quarix {
namespace {

const char* nameOf(DigestAlgorithm algorithm) { return algorithm == DigestAlgorithm::md5 ? "MD5" : "SHA256"; }

// Fetching an algorithm walks libcrypto's providers: once per algorithm,
// kept for the life of the process.
const EVP_MD* fetched(DigestAlgorithm algorithm) {
  static std::once_flag once[2];
  static EVP_MD* found[2] = {};
  const auto at = static_cast<size_t>(algorithm);
  // The result is stored even when the fetch fails, so a null stays and is not tried again.
  std::call_once(once[at], [&] { found[at] = EVP_MD_fetch(nullptr, nameOf(algorithm), nullptr); });
  return found[at];
}

}  // namespace

EvpDigest::EvpDigest(DigestAlgorithm algorithm) : algorithm_(algorithm) {
  const EVP_MD* md = fetched(algorithm);
  context_ = md != nullptr ? EVP_MD_CTX_new() : nullptr;
  if (context_ == nullptr || EVP_DigestInit_ex2(context_, md, nullptr) != 1) {
    logPrintf(kLogError, "%s digest: libcrypto cannot start it.", nameOf(algorithm));
    failed_ = true;
  }
}

EvpDigest::~EvpDigest() { EVP_MD_CTX_free(context_); }

void EvpDigest::update(const void* bytes, size_t count) {
  if (failed_ || count == 0) return;
  if (EVP_DigestUpdate(context_, bytes, count) != 1) {
    logPrintf(kLogError, "%s digest: libcrypto failed to take %zu bytes.", nameOf(algorithm_), count);
    failed_ = true;
  }
}

std::string EvpDigest::finish() {
  if (failed_) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Set before the final call, so a second finish returns an empty string whether or not this one
  // succeeds.
  failed_ = true;  // no more updates after the end
  if (EVP_DigestFinal_ex(context_, digest, &length) != 1) {
    logPrintf(kLogError, "%s digest: libcrypto failed to finish it.", nameOf(algorithm_));
    return {};
  }
  // The length is passed because a digest may contain zero bytes.
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string hexDigits(const std::string& bytes, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xAB would be negative and the shift would index before
    // the digits.
    const auto byte = static_cast<uint8_t>(c);
    hex += digits[byte >> 4];
    hex += digits[byte & 0xF];
  }
  return hex;
}

}  // namespace quarix
