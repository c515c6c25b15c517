// The cache entry reader on any bytes: it never reads outside them, and
// what it accepts is exactly what the writer makes of the body, and the
// same for a part's list of objects.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "compiler/cache/code_cache_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quarix::CodeCacheKey key{};
  // The key the bytes claim, so the fuzzer reaches the digest check.
  if (size >= 56) std::memcpy(key.data(), data + 24, key.size());
  auto body = quarix::decodeCodeCacheEntry(bytes, key);
  if (body && quarix::encodeCodeCacheEntry(key, *body) != bytes) std::abort();
  // A part's body: what the object list reader accepts is what its writer
  // makes of the objects. The bytes themselves are tried as a body too, so
  // the fuzzer need not find a valid digest to reach the list reader.
  for (std::string_view list : {body.value_or(std::string_view()), bytes}) {
    auto objects = quarix::decodeCodeCacheObjects(list);
    if (objects && quarix::encodeCodeCacheObjects(*objects) != list) std::abort();
  }
  quarix::CodeCacheKey other = key;
  other[0] ^= 1;
  if (quarix::decodeCodeCacheEntry(bytes, other)) std::abort();
  return 0;
}
