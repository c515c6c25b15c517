#pragma once
// The boxed variant behind the script type var: a type code and an 8-byte
// payload. The payload holds the number for the integer, real, bool and
// color codes (narrower types in its low bytes), the calendar seconds for
// datetime, the 64-bit time for time_unix and the ScriptString pointer for
// string.
//
// Boxes come from a locked process-wide pool and return to it only through
// releaseBoxedVar; a recycled box keeps its old payload, so the taker sets
// it. Boxes have no finaliser: the collector's sweep counts them as it
// reclaims them.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script/record_layouts.h"
#include "script/type_code.h"
#include "support/recycle_pool.h"
#include "script/script_string.h"

namespace quarix {

struct VAR {
  TypeCode type;
  // Set by newBoxedVar on every box it hands out, never read by compiled
  // code: it tells a dead box from a free fragment when the sweep counts.
  uint32_t sweepMark;
  union Payload {
    int64_t integer;
    double real;
    ScriptString* string;
    void* pointer;
  } payload;
};
// Field order of the 32-bit record, with native alignment: the payload
// starts at 8. Compiled code addresses the fields by these offsets.
static_assert(offsetof(VAR, type) == 0);
static_assert(offsetof(VAR, sweepMark) == 4);
static_assert(offsetof(VAR, payload) == 8);
static_assert(sizeof(VAR::Payload) == 8);
static_assert(sizeof(VAR) == 16);
static_assert(offsetof(VAR, payload) == offsetof(VarLayout, payload) && sizeof(VAR) == sizeof(VarLayout));

// The payload's low bytes as a value of type T (T of at most 8 bytes).
template <typename T>
T readPayload(const VAR& box) {
  static_assert(sizeof(T) <= sizeof(VAR::Payload));
  T value;
  std::memcpy(&value, &box.payload, sizeof(T));
  return value;
}

// Stores the value in the payload's low bytes; the other bytes are cleared.
template <typename T>
void writePayload(VAR& box, T value) {
  static_assert(sizeof(T) <= sizeof(VAR::Payload));
  box.payload.integer = 0;
  std::memcpy(&box.payload, &value, sizeof(T));
}

// A box with that type code, never null; the payload is unspecified.
VAR* newBoxedVar(TypeCode type);
// Null is ignored. A string box first releases its string and clears the
// pointer. A box that is already in the pool is left alone (and logged).
void releaseBoxedVar(VAR* box);
PoolCounts boxedVarPoolCounts();
// The reported names of its counts, in the order allocated, finalized, recycled.
inline constexpr const char* kBoxedVarStatisticNames[] = {
    "Number of variants allocated", "Number of variants finalized", "Number of variants recycled from variant pool"};

}  // namespace quarix
