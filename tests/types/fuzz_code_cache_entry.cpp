// The cache entry reader on any bytes: it never reads outside them, and
// what it accepts is exactly what the writer makes of the body.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "compiler/types/code_cache_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quarix::CodeCacheKey key{};
  // The key the bytes claim, so the fuzzer reaches the digest check.
  if (size >= 56) std::memcpy(key.data(), data + 24, key.size());
  auto body = quarix::decodeCodeCacheEntry(bytes, key);
  if (body && quarix::encodeCodeCacheEntry(key, *body) != bytes) std::abort();
  quarix::CodeCacheKey other = key;
  other[0] ^= 1;
  if (quarix::decodeCodeCacheEntry(bytes, other)) std::abort();
  return 0;
}
