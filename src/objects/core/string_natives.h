#pragma once
// The string operators and text functions of scripts. Text is UTF-16 code
// units; indexes and counts are in units from 0. Null and "" are the same
// value everywhere; many results give "" as null. Case mapping and white
// space are the ASCII ones, whatever the process locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "objects/core/map_support.h"
#include "script/script_string.h"

namespace quarix {

// The longest text (in units) that repeat builds; longer results are refused
// with a log line.
inline constexpr int64_t kMaxBuiltStringUnits = int64_t{1} << 27;

// ASCII case mapping of a whole text.
std::u16string asciiLower(std::u16string_view text);
std::u16string asciiUpper(std::u16string_view text);

// Operators.
ScriptString* stringConcat(const ScriptString* a, const ScriptString* b);        // pl
bool stringEq(const ScriptString* a, const ScriptString* b);                     // eq
bool stringEqCstr(const ScriptString* a, const char* c);                         // eq (string, cstr)
bool stringNe(const ScriptString* a, const ScriptString* b);                     // ne
bool stringLt(const ScriptString* a, const ScriptString* b);                     // lt
bool stringGe(const ScriptString* a, const ScriptString* b);                     // ge
bool stringGt(const ScriptString* a, const ScriptString* b);                     // gt
bool stringLe(const ScriptString* a, const ScriptString* b);                     // le
bool stringNot(const ScriptString* a);                                           // nt
void stringAssign(ScriptString** variable, const ScriptString* value);           // aS
void stringAssignCstr(ScriptString** variable, const char* value);               // aS (cstr)
void stringAppendAssign(ScriptString** variable, const ScriptString* value);     // pL
// `s = s + value`, where `left` is what s held when the + read it: the text
// grows in place when s still holds that string, else s takes left + value.
void stringAppendTo(ScriptString** variable, const ScriptString* left, const ScriptString* value);  // pS
char16_t* stringIndex(ScriptString* text, int32_t index);                        // ix
void stringDestroy(ScriptString* text);                                          // D1

// Text functions.
ScriptString* stringConcatList(int32_t count, ...);  // concat(string, ...)
ScriptString* stringLeft(const ScriptString* text, int32_t count);
ScriptString* stringRight(const ScriptString* text, int32_t count);
ScriptString* stringMidFrom(const ScriptString* text, int32_t start);
ScriptString* stringMid(const ScriptString* text, int32_t start, int32_t count);
ScriptString* stringUpper(const ScriptString* text);
ScriptString* stringLower(const ScriptString* text);
ScriptString* stringTrim(const ScriptString* text);
ScriptString* stringLtrim(const ScriptString* text);
ScriptString* stringRtrim(const ScriptString* text);
int32_t stringLengthNative(const ScriptString* text);
MapHandle* stringSplit(const ScriptString* text, const ScriptString* separator);
MapHandle* stringDsplit(const ScriptString* text, const ScriptString* separator);
ScriptString* stringJoin(const MapHandle* list, const ScriptString* separator);
int32_t stringInstr(const ScriptString* text, const ScriptString* find, int32_t start, bool exact);
int32_t stringInstrrev(const ScriptString* text, const ScriptString* find, int32_t start, bool exact);
ScriptString* stringReplaceFrom(const ScriptString* text, const ScriptString* find, const ScriptString* with,
                                int32_t start, bool exact);
ScriptString* stringReplace(const ScriptString* text, const ScriptString* find, const ScriptString* with);
ScriptString* stringRepeat(const ScriptString* text, int32_t count);
ScriptString* stringChr(int32_t code);
int32_t stringOrd(const ScriptString* text);
int32_t stringLevenshteinWeighted(const ScriptString* s, const ScriptString* t, int32_t insertCost,
                                  int32_t replaceCost, int32_t deleteCost);
int32_t stringLevenshtein(const ScriptString* s, const ScriptString* t);
ScriptString* stringSoundex(const ScriptString* text);
ScriptString* loremIpsum();

}  // namespace quarix
