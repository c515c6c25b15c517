#pragma once
// A message digest computed by libcrypto, fed in pieces. The algorithm is
// looked up once per process; each digest keeps its own context.

#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

namespace quarix {

enum class DigestAlgorithm { md5, sha256 };

class EvpDigest {
public:
  // A digest that cannot start logs why and gives an empty result.
  explicit EvpDigest(DigestAlgorithm algorithm);
  ~EvpDigest();
  EvpDigest(const EvpDigest&) = delete;
  EvpDigest& operator=(const EvpDigest&) = delete;

  void update(const void* bytes, size_t count);
  // The digest's bytes, or an empty string if libcrypto failed (logged).
  // Ends the digest: later updates are ignored.
  std::string finish();

private:
  DigestAlgorithm algorithm_;
  evp_md_ctx_st* context_ = nullptr;
  bool failed_ = false;
};

// The bytes as hexadecimal digits, two a byte.
std::string hexDigits(const std::string& bytes, bool upperCase);

}  // namespace quarix
