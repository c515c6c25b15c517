/*
 * Allocates result records on the garbage-collected heap and tests operands for null; either
 * failure is logged under the native's name and reported to the caller.
 */
#include "objects/values/value_types.h"

#include <gc/gc.h>

#include "support/log.h"

namespace quarix {

void* newValueRecord(size_t size, const char* native) {
  void* record = GC_MALLOC(size);
  if (!record) logPrintf(kLogError, "%s: out of memory for the result", native);
  return record;
}

bool operandsPresent(const char* native, const void* a, const void* b) {
  if (a && b) return true;
  logPrintf(kLogError, "%s: null operand", native);
  return false;
}

}  // namespace quarix
