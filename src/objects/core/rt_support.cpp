/*
 * Converts between native scalars, script strings and VAR boxes. The exported functions are mostly
 * thin: each pairs a C++ type with its type code and hands both to one of a few templates. Numbers
 * become text through a temporary VAR, new boxes come from newBoxedVar, and values are read out of
 * a box through convertNumber. Strings go to the number parsers directly, with empty text giving
 * zero.
 */
#include "objects/core/rt_support.h"

#include "script/record_layouts.h"
#include "objects/core/number_format.h"
#include "support/number_text.h"
#include "script/value_text.h"

namespace quarix {

namespace {

// T must be the payload type that belongs to code: the value is written as a T, but numberText
// receives only the box and has nothing but its type code to tell what it holds.
template <typename T>
ScriptString* textOf(TypeCode code, T value) {
  VAR box{};
  box.type = code;
  writePayload<T>(box, value);
  return numberText(box);
}

// The same pairing rule as for textOf, but the box outlives the call. newBoxedVar receives the
// code, so only the payload is left to write.
template <typename T>
VAR* boxOf(TypeCode code, T value) {
  VAR* box = newBoxedVar(code);
  writePayload<T>(*box, value);
  return box;
}

// Converts into a local VAR and leaves the source untouched. T must again match code, since the
// payload is read back as a T whatever convertNumber stored. With kTypeString, T is a ScriptString
// pointer.
template <typename T>
T convertedTo(const VAR* value, TypeCode code) {
  VAR result{};
  result.type = code;
  convertNumber(&result, value, code);
  return readPayload<T>(result);
}

// Every integer width shares one 64-bit parse, and the cast then keeps the low bits instead of
// clamping. A parsed 300 becomes 44 as uint8_t (300 - 256), and a parsed -1 becomes 4294967295 as
// uint32_t.
template <typename T>
T parsedInteger(const ScriptString* text) {
  if (isEmptyString(text)) return 0;
  return static_cast<T>(parseWideNumberToInt64(stringView(text)));
}

ScriptString* nameText(const char* name) { return scriptStringFromUtf8(name); }

}  // namespace

// Booleans travel as a uint8_t of 1 or 0. The template argument is spelled out because the
// conditional expression has type int, which would otherwise be deduced as T.
ScriptString* boolToString(bool value) { return textOf<uint8_t>(kTypeBool, value ? 1 : 0); }
ScriptString* int8ToString(int8_t value) { return textOf(kTypeInt8, value); }
ScriptString* uint8ToString(uint8_t value) { return textOf(kTypeUint8, value); }
ScriptString* int16ToString(int16_t value) { return textOf(kTypeInt16, value); }
ScriptString* uint16ToString(uint16_t value) { return textOf(kTypeUint16, value); }
ScriptString* int32ToString(int32_t value) { return textOf(kTypeInt32, value); }
ScriptString* uint32ToString(uint32_t value) { return textOf(kTypeUint32, value); }
ScriptString* int64ToString(int64_t value) { return textOf(kTypeInt64, value); }
ScriptString* uint64ToString(uint64_t value) { return textOf(kTypeUint64, value); }
ScriptString* real32ToString(float value) { return textOf(kTypeReal32, value); }
ScriptString* real64ToString(double value) { return textOf(kTypeReal64, value); }
// Goes through convertNumber rather than numberText, so the result is whatever string that
// conversion leaves in the payload.
ScriptString* varToString(const VAR* value) { return convertedTo<ScriptString*>(value, kTypeString); }
ScriptString* cstrToString(const char* text) { return scriptStringFromUtf8(text); }

// For the static types the parameter only selects the function and its value is ignored, so a null
// string still answers "string".
ScriptString* typeofBool(bool) { return nameText("bool"); }
ScriptString* typeofInt8(int8_t) { return nameText("int8"); }
ScriptString* typeofUint8(uint8_t) { return nameText("uint8"); }
ScriptString* typeofInt16(int16_t) { return nameText("int16"); }
ScriptString* typeofUint16(uint16_t) { return nameText("uint16"); }
ScriptString* typeofInt32(int32_t) { return nameText("int32"); }
ScriptString* typeofUint32(uint32_t) { return nameText("uint32"); }
ScriptString* typeofInt64(int64_t) { return nameText("int64"); }
ScriptString* typeofUint64(uint64_t) { return nameText("uint64"); }
ScriptString* typeofReal32(float) { return nameText("real32"); }
ScriptString* typeofReal64(double) { return nameText("real64"); }
ScriptString* typeofString(const ScriptString*) { return nameText("string"); }
ScriptString* typeofCstr(const char*) { return nameText("cstr"); }
// Unlike its neighbours this one looks at the value, because a VAR's type is known only at run
// time.
ScriptString* typeofVar(const VAR* value) { return scriptStringFromStdString(typeCodeName(value)); }

ScriptString* toHex(uint64_t value) { return scriptStringFromStdString(hexText(value)); }

// Tests for emptiness and does not parse: "0" and "false" both give true, and only empty text
// gives false. This differs from the numeric conversions below, where the content counts.
bool stringToBool(const ScriptString* text) { return !isEmptyString(text); }
int8_t stringToInt8(const ScriptString* text) { return parsedInteger<int8_t>(text); }
uint8_t stringToUint8(const ScriptString* text) { return parsedInteger<uint8_t>(text); }
int16_t stringToInt16(const ScriptString* text) { return parsedInteger<int16_t>(text); }
uint16_t stringToUint16(const ScriptString* text) { return parsedInteger<uint16_t>(text); }
int32_t stringToInt32Native(const ScriptString* text) { return parsedInteger<int32_t>(text); }
uint32_t stringToUint32(const ScriptString* text) { return parsedInteger<uint32_t>(text); }
int64_t stringToInt64Native(const ScriptString* text) { return parsedInteger<int64_t>(text); }
uint64_t stringToUint64(const ScriptString* text) { return parsedInteger<uint64_t>(text); }
float stringToReal32(const ScriptString* text) {
  return isEmptyString(text) ? 0.0f : static_cast<float>(parseWideReal(stringView(text)));
}
double stringToReal64(const ScriptString* text) {
  return isEmptyString(text) ? 0.0 : parseWideReal(stringView(text));
}
VAR* stringToVar(const ScriptString* text) {
  VAR* box = newBoxedVar(kTypeString);
  // The whole integer is cleared before the pointer is stored, so no old bits remain beside it
  // where a pointer is narrower than the integer.
  box->payload.integer = 0;
  box->payload.string = copyScriptString(text);
  return box;
}

// Uses the same uint8_t form as boolToString, which varToBool reads back.
VAR* boolToVar(bool value) { return boxOf<uint8_t>(kTypeBool, value ? 1 : 0); }
VAR* int8ToVar(int8_t value) { return boxOf(kTypeInt8, value); }
VAR* uint8ToVar(uint8_t value) { return boxOf(kTypeUint8, value); }
VAR* int16ToVar(int16_t value) { return boxOf(kTypeInt16, value); }
VAR* uint16ToVar(uint16_t value) { return boxOf(kTypeUint16, value); }
VAR* int32ToVar(int32_t value) { return boxOf(kTypeInt32, value); }
VAR* uint32ToVar(uint32_t value) { return boxOf(kTypeUint32, value); }
VAR* int64ToVar(int64_t value) { return boxOf(kTypeInt64, value); }
VAR* uint64ToVar(uint64_t value) { return boxOf(kTypeUint64, value); }
VAR* real32ToVar(float value) { return boxOf(kTypeReal32, value); }
VAR* real64ToVar(double value) { return boxOf(kTypeReal64, value); }
VAR* cstrToVar(const char* text) {
  VAR* box = newBoxedVar(kTypeString);
  box->payload.integer = 0;
  box->payload.string = scriptStringFromUtf8(text);
  return box;
}
// The box takes its type code from the record's own header, so the header must be initialised
// first; a program record, for example, is boxed as kClassProgram. A null record gives kTypeNone
// with a null pointer. The pointer itself is stored, so box and caller share one record, and a
// later change of the record's type does not reach the box.
VAR* objectToVar(void* record) {
  const TypeCode code = record != nullptr ? static_cast<ObjectHeaderLayout*>(record)->type : kTypeNone;
  VAR* box = newBoxedVar(code);
  box->payload.integer = 0;
  box->payload.pointer = record;
  return box;
}

// Reads a byte and compares it with zero, so any nonzero byte counts as true.
bool varToBool(const VAR* value) { return convertedTo<uint8_t>(value, kTypeBool) != 0; }
int8_t varToInt8(const VAR* value) { return convertedTo<int8_t>(value, kTypeInt8); }
uint8_t varToUint8(const VAR* value) { return convertedTo<uint8_t>(value, kTypeUint8); }
int16_t varToInt16(const VAR* value) { return convertedTo<int16_t>(value, kTypeInt16); }
uint16_t varToUint16(const VAR* value) { return convertedTo<uint16_t>(value, kTypeUint16); }
int32_t varToInt32(const VAR* value) { return convertedTo<int32_t>(value, kTypeInt32); }
uint32_t varToUint32(const VAR* value) { return convertedTo<uint32_t>(value, kTypeUint32); }
int64_t varToInt64(const VAR* value) { return convertedTo<int64_t>(value, kTypeInt64); }
uint64_t varToUint64(const VAR* value) { return convertedTo<uint64_t>(value, kTypeUint64); }
float varToReal32(const VAR* value) { return convertedTo<float>(value, kTypeReal32); }
double varToReal64(const VAR* value) { return convertedTo<double>(value, kTypeReal64); }

}  // namespace quarix
