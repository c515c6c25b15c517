// The spare place of guarded accesses. Generated code calls it only on the
// cold path, after its own range or null test failed.
#include "compiler/codegen/spare_slot.h"

#include <cstdlib>
#include <cstring>

#include "support/log.h"

namespace quarix {
namespace {

constexpr const char* kSpareMessages[] = {
    "array index out of bounds.",
    "member of a null object.",
    "method called on a null object, returning zero.",
};

// The largest slot handed out so far, per thread: the elements of nested
// arrays are arrays themselves and can be large.
struct SpareBuffer {
  void* bytes = nullptr;
  size_t size = 0;
  ~SpareBuffer() { std::free(bytes); }
};
thread_local SpareBuffer spare;
thread_local unsigned char fallbackSlot[64];

}  // namespace

extern "C" void* quarixSpareSlot(const char* file, int32_t line, int32_t reason, int32_t bytes) {
  const bool known = reason >= 0 && static_cast<size_t>(reason) < std::size(kSpareMessages);
  logPrintf(kLogWarning, "%s:%d: %s", file != nullptr ? file : "", line,
            known ? kSpareMessages[reason] : "invalid access.");
  const size_t wanted = bytes > 0 ? static_cast<size_t>(bytes) : 1;
  if (wanted > spare.size) {
    void* grown = std::realloc(spare.bytes, wanted);
    if (grown == nullptr) {
      std::memset(fallbackSlot, 0, sizeof fallbackSlot);
      return wanted <= sizeof fallbackSlot ? fallbackSlot : nullptr;
    }
    spare.bytes = grown;
    spare.size = wanted;
  }
  std::memset(spare.bytes, 0, wanted);
  return spare.bytes;
}

}  // namespace quarix
