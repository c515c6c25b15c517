#include "host/guarded_call.h"

#include "support/log.h"

namespace quarix {

void runEntryGuarded(void* address, const char* name) {
  if (address == nullptr) return;
  // Entry functions return void or int32; either way the result is not
  // wanted, and under the x86-64 calling convention it may be ignored.
  using EntryFunction = void (*)();
  try {
    reinterpret_cast<EntryFunction>(address)();
  } catch (...) {
    logPrintf(kLogError, "Runtime exception caught while executing '%s'", name);
  }
}

}  // namespace quarix
