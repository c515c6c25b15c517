#pragma once
// Script strings: UTF-16 text on the collected heap, handed around by
// pointer. A null pointer is a valid value and means the empty string to
// every function here.
//
// Strings come from a locked process-wide pool and return to it only when
// released explicitly (releaseScriptString). A recycled string keeps its old
// text, so its taker assigns the whole text before use. Strings have no
// finaliser: the collector's sweep counts them as it reclaims them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <gc/gc_allocator.h>

#include "support/recycle_pool.h"

// Text holds no pointers: the collector neither scans a string's characters
// (a long text looks like many addresses to it) nor clears them first.
GC_DECLARE_PTRFREE(char16_t);

namespace quarix {

using ScriptString = std::basic_string<char16_t, std::char_traits<char16_t>, gc_allocator<char16_t>>;

// Pool.
// A string from the pool (or a new one), never null; its text is unspecified.
ScriptString* newScriptString();
// Returns the string to the pool; the caller gives it up. Null is ignored; a
// string that is already in the pool is left there once (and logged).
void releaseScriptString(ScriptString* string);
PoolCounts scriptStringPoolCounts();
// The reported names of its counts, in the order allocated, finalized, recycled.
inline constexpr const char* kScriptStringStatisticNames[] = {
    "Number of strings allocated", "Number of strings finalized", "Number of strings recycled from string pool"};

// Making strings; every non-null result comes from newScriptString.
ScriptString* copyScriptString(const ScriptString* string);  // null for null; "" copies as ""
ScriptString* copyScriptString(const char16_t* text);        // NUL-terminated; null for null
ScriptString* copyScriptString(std::nullptr_t);
ScriptString* scriptStringFromUtf8(const char* text);              // null for null or ""
ScriptString* scriptStringFromStdString(std::string_view utf8);    // null when empty
ScriptString* scriptStringFromWide(std::u16string_view text);      // null when empty
ScriptString* scriptStringFromWide(const char16_t* text);          // null for null or ""
ScriptString* scriptStringFromInt32(int32_t value);                // "%d"
ScriptString* scriptStringFromInt64(int64_t value);                // "%I64d"
ScriptString* scriptStringFromReal(float value);                   // "%.7g"
// The text without leading and trailing ASCII white space; null for null,
// empty or white-space-only input.
ScriptString* trimString(const ScriptString* string);

// Reading strings.
// Inline: the natives and the map comparisons call these all the time.
inline bool isEmptyString(const ScriptString* string) { return string == nullptr || string->empty(); }
// UTF-16 units.
inline size_t stringLength(const ScriptString* string) { return string == nullptr ? 0 : string->size(); }
// Same units, case-sensitive; null and empty are equal.
bool stringsEqual(const ScriptString* a, const ScriptString* b);
int32_t stringToInt32(const ScriptString* string);  // atoi, saturating; 0 for null
int64_t stringToInt64(const ScriptString* string);  // parseWideNumberToInt64; 0 for null
double stringToReal(const ScriptString* string);    // atof; 0 for null

// The text of a string, "" for null, without copying.
inline std::u16string_view stringView(const ScriptString* string) {
  if (string == nullptr) return {};
  return std::u16string_view(string->data(), string->size());
}

// Conversions of script strings.
std::string toUtf8OrEmpty(const ScriptString* string);
std::u16string toWideOrEmpty(const ScriptString* string);
// "(null)" for null; otherwise the display escapes of the text as UTF-8.
std::string escapeWideForDisplay(const ScriptString* string);

}  // namespace quarix
