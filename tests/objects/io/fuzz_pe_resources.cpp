// Any bytes as a module file: the reader refuses them or gives a tree whose
// every resource lies inside the file, and never reads past its end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "objects/io/pe_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto tree = quarix::readPeResources(std::span<const uint8_t>(data, size), &error);
  if (!tree) return error.empty() ? (__builtin_trap(), 0) : 0;
  for (const auto& type : tree->types) {
    for (const auto& name : type.names) {
      for (const auto& language : name.languages) {
        if (static_cast<uint64_t>(language.fileOffset) + language.size > size) __builtin_trap();
      }
    }
  }
  return 0;
}
