#pragma once
// The conversion natives that compiled code calls by the names "to" and
// "typeof", and "to_hex". Each has the exact signature the compiler declares
// (plain C types, callable from JIT code); the declarer binds them.

#include <cstdint>

#include "script/script_string.h"
#include "script/var.h"

namespace quarix {

// to(x) -> string.
ScriptString* boolToString(bool value);
ScriptString* int8ToString(int8_t value);
ScriptString* uint8ToString(uint8_t value);
ScriptString* int16ToString(int16_t value);
ScriptString* uint16ToString(uint16_t value);
ScriptString* int32ToString(int32_t value);
ScriptString* uint32ToString(uint32_t value);
ScriptString* int64ToString(int64_t value);
ScriptString* uint64ToString(uint64_t value);
ScriptString* real32ToString(float value);
ScriptString* real64ToString(double value);
ScriptString* varToString(const VAR* value);
ScriptString* cstrToString(const char* text);

// typeof(x) -> string: the static type's name; for a var, "variant-...".
ScriptString* typeofBool(bool);
ScriptString* typeofInt8(int8_t);
ScriptString* typeofUint8(uint8_t);
ScriptString* typeofInt16(int16_t);
ScriptString* typeofUint16(uint16_t);
ScriptString* typeofInt32(int32_t);
ScriptString* typeofUint32(uint32_t);
ScriptString* typeofInt64(int64_t);
ScriptString* typeofUint64(uint64_t);
ScriptString* typeofReal32(float);
ScriptString* typeofReal64(double);
ScriptString* typeofString(const ScriptString*);
ScriptString* typeofCstr(const char*);
ScriptString* typeofVar(const VAR* value);

ScriptString* toHex(uint64_t value);

// to(string) -> T.
bool stringToBool(const ScriptString* text);
int8_t stringToInt8(const ScriptString* text);
uint8_t stringToUint8(const ScriptString* text);
int16_t stringToInt16(const ScriptString* text);
uint16_t stringToUint16(const ScriptString* text);
int32_t stringToInt32Native(const ScriptString* text);
uint32_t stringToUint32(const ScriptString* text);
int64_t stringToInt64Native(const ScriptString* text);
uint64_t stringToUint64(const ScriptString* text);
float stringToReal32(const ScriptString* text);
double stringToReal64(const ScriptString* text);
VAR* stringToVar(const ScriptString* text);

// to(x) -> var: a new box of x's own type.
VAR* boolToVar(bool value);
VAR* int8ToVar(int8_t value);
VAR* uint8ToVar(uint8_t value);
VAR* int16ToVar(int16_t value);
VAR* uint16ToVar(uint16_t value);
VAR* int32ToVar(int32_t value);
VAR* uint32ToVar(uint32_t value);
VAR* int64ToVar(int64_t value);
VAR* uint64ToVar(uint64_t value);
VAR* real32ToVar(float value);
VAR* real64ToVar(double value);
VAR* cstrToVar(const char* text);
// The box carries the record's own class code (its header's type word).
VAR* objectToVar(void* record);

// to(var) -> T.
bool varToBool(const VAR* value);
int8_t varToInt8(const VAR* value);
uint8_t varToUint8(const VAR* value);
int16_t varToInt16(const VAR* value);
uint16_t varToUint16(const VAR* value);
int32_t varToInt32(const VAR* value);
uint32_t varToUint32(const VAR* value);
int64_t varToInt64(const VAR* value);
uint64_t varToUint64(const VAR* value);
float varToReal32(const VAR* value);
double varToReal64(const VAR* value);

}  // namespace quarix
