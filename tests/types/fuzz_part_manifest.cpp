// The part manifest reader on any bytes: it never reads outside them, and
// what it accepts is exactly what the writer makes of the manifest.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "compiler/cache/part_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto manifest = quarix::decodePartManifest(bytes);
  if (manifest && quarix::encodePartManifest(*manifest) != bytes) std::abort();
  return 0;
}
