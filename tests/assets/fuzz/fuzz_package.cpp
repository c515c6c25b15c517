// libFuzzer target: a package document (and so the EBML reader) from
// arbitrary bytes, opened anonymously and every resource read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::Qvx* package = quarix::openPackage(u"", data, size, true);
  if (package == nullptr) return 0;
  for (const std::u16string& key : package->manifestKeys()) {
    std::vector<uint8_t> bytes;
    package->getResource(key, bytes);
  }
  quarix::releasePackage(package);
  return 0;
}
