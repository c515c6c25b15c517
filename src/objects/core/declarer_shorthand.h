#pragma once
// Short names for the class-definition functions' long declaration lists:
// the type codes of parameter lists, their terminators, and native addresses.

#include "compiler/types/types.h"

namespace quarix::declarer_shorthand {

template <typename F>
void* at(F* function) {
  return nativeAddress(function);
}

inline constexpr TypeCode kVoid = kTypeVoid;
inline constexpr TypeCode kB = kTypeBool;
inline constexpr TypeCode kI8 = kTypeInt8;
inline constexpr TypeCode kU8 = kTypeUint8;
inline constexpr TypeCode kI16 = kTypeInt16;
inline constexpr TypeCode kU16 = kTypeUint16;
inline constexpr TypeCode kI32 = kTypeInt32;
inline constexpr TypeCode kU32 = kTypeUint32;
inline constexpr TypeCode kI64 = kTypeInt64;
inline constexpr TypeCode kU64 = kTypeUint64;
inline constexpr TypeCode kF = kTypeReal32;
inline constexpr TypeCode kD = kTypeReal64;
inline constexpr TypeCode kS = kTypeString;
inline constexpr TypeCode kC = kTypeCstr;
inline constexpr TypeCode kV = kTypeVar;
// A parameter list ends at kEnd, or at kMore when further values may follow.
inline constexpr TypeCode kEnd = 0;
inline constexpr TypeCode kMore = kVariadicMarker;

}  // namespace quarix::declarer_shorthand
