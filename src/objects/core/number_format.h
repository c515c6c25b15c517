#pragma once
// Conversions between the primitive script types, strings and var boxes,
// and the number texts they use. convertNumber is the one conversion that
// the var operators, the colour and the time types build on.
//
// Every conversion is locale-free: numbers are read and written with '.'.

#include <cstdint>
#include <string>

#include "script/type_code.h"
#include "script/script_string.h"
#include "script/var.h"

namespace quarix {

// The payload width in bytes of a code that convertNumber handles (bool..
// string, cstr); 0 for every other code.
int32_t payloadWidth(TypeCode code);
// Codes whose values convertNumber can make.
bool isConvertibleCode(TypeCode code);
bool isSignedIntegerCode(TypeCode code);    // int8..int64, datetime, time_unix
bool isUnsignedIntegerCode(TypeCode code);  // bool, uint8..uint64, color
bool isRealCode(TypeCode code);             // real32, real64, angle32 (degrees in a real32)

// A real truncated toward zero to 64 bits: NaN gives 0, values beyond the
// int64 range saturate (the C++ cast is undefined there).
int64_t truncateRealToInt64(double value);
// The same for the 32-bit range.
int32_t truncateRealToInt32(double value);

// The source's value as a 64-bit integer: signed codes sign-extended,
// unsigned codes zero-extended, reals truncated, strings parsed, cstr 0.
int64_t integerValueOf(const VAR& source);
// The source's value as a real64 (unsigned integers read as unsigned).
double realValueOf(const VAR& source);

// Converts the source (null: none) into result as the target code.
// Same code: the payload is copied at its width (a string as a new copy) and
// result's code is left alone. Otherwise result becomes {target, 0} and, for
// a convertible target, takes the converted value. Result and source may be
// the same box only when their codes already agree.
void convertNumber(VAR* result, const VAR* source, TypeCode target);

// The number texts: "%d", "%u", "%I64d", "%I64u", "%.7g", "%.15g"; "1"/"0"
// for bool. Null for codes without a number text.
ScriptString* numberText(const VAR& box);

// "%I64x": lower-case hexadecimal, no prefix, "0" for zero.
std::string hexText(uint64_t value);

}  // namespace quarix
