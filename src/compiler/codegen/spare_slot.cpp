// The spare place of guarded accesses. Generated code calls it only on the
// cold path, after its own range or null test failed.
#include "compiler/codegen/spare_slot.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/log.h"

namespace quarix {
namespace {

constexpr const char* kSpareMessages[] = {
    "array index out of bounds.",
    "member of a null object.",
    "method called on a null object, returning zero.",
};

// The slots of one thread. A slot handed out may still be held (a row out
// of range passed to a METHOD lives as long as the call), so one is never
// freed or moved while the thread runs: a larger request takes a new one,
// at least twice the size, and the old ones stay.
struct SpareBuffers {
  std::vector<void*> kept;
  void* largest = nullptr;
  size_t size = 0;
  ~SpareBuffers() {
    for (void* bytes : kept) std::free(bytes);
  }
};
thread_local SpareBuffers spare;
thread_local unsigned char fallbackSlot[64];

}  // namespace

extern "C" void* quarixSpareSlot(const char* file, int32_t line, int32_t reason, int32_t bytes) {
  const bool known = reason >= 0 && static_cast<size_t>(reason) < std::size(kSpareMessages);
  logPrintf(kLogWarning, "%s:%d: %s", file != nullptr ? file : "", line,
            known ? kSpareMessages[reason] : "invalid access.");
  const size_t wanted = bytes > 0 ? static_cast<size_t>(bytes) : 1;
  if (wanted > spare.size) {
    const size_t size = std::max(wanted, 2 * spare.size);
    void* grown = std::malloc(size);
    if (grown == nullptr) {
      std::memset(fallbackSlot, 0, sizeof fallbackSlot);
      return wanted <= sizeof fallbackSlot ? fallbackSlot : nullptr;
    }
    spare.kept.push_back(grown);
    spare.largest = grown;
    spare.size = size;
  }
  std::memset(spare.largest, 0, wanted);
  return spare.largest;
}

}  // namespace quarix
