// The program entry reader on any bytes: it never reads outside them, and
// what it accepts is exactly what the writer makes of the entry.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "compiler/cache/program_cache_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto entry = quarix::decodeProgramEntry(bytes);
  if (entry && quarix::encodeProgramEntry(*entry) != bytes) std::abort();
  return 0;
}
