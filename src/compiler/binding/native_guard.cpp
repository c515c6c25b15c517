#include "compiler/binding/native_guard.h"

#include "support/log.h"

namespace quarix {

void reportNativeOutOfMemory(const char* name) {
  // No C++ string here: memory has just run out.
  if (name != nullptr) {
    logPrintf(kLogError, "'%s' ran out of memory; its result is empty.", name);
  } else {
    logPrintf(kLogError, "%s", "a native ran out of memory; its result is empty.");
  }
}

}  // namespace quarix
