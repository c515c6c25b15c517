#include "script/script_string.h"

#include <algorithm>
#include <charconv>
#include <new>

#include "support/log.h"
#include "support/memory.h"
#include "support/number_text.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

RecyclePool<ScriptString>& stringPool() { return staticRecyclePool<ScriptString>(); }

// Strings are counted as the sweep reclaims them: a finaliser per string
// would keep every dead string queued (and marked again at each collection)
// until the next turn of the main loop, which a loop that only makes strings
// never reaches.
//
// The sweep passes free fragments too: those are all zero after their first
// word (the free-list link, which points at another block). A string's
// first word points at its characters, inside the record for short text;
// its other words (length, and the short text or the capacity) are zero only
// for an empty short string, whose first word points into itself.
constexpr size_t kStringWords = sizeof(ScriptString) / sizeof(void*);
static_assert(sizeof(ScriptString) % sizeof(void*) == 0 && kStringWords >= 2);

void stringEnds(void* object) {
  const auto* words = static_cast<const uintptr_t*>(object);
  const auto begin = reinterpret_cast<uintptr_t>(object);
  const bool textInside = words[0] > begin && words[0] < begin + sizeof(ScriptString);
  bool anyWord = false;
  for (size_t i = 1; i < kStringWords; ++i) anyWord = anyWord || words[i] != 0;
  if (textInside || anyWord) stringPool().countFinalized();
}

int stringKind() {
  static const int kind = gcNewSweptKind(stringEnds);
  return kind;
}

ScriptString* makeString(std::u16string_view text) {
  ScriptString* string = newScriptString();
  string->assign(text.data(), text.size());
  return string;
}

ScriptString* makeStringFromAscii(std::string_view ascii) {
  ScriptString* string = newScriptString();
  // Widened in place: assigning the narrow range would build a temporary
  // wide string first.
  string->resize(ascii.size());
  std::copy(ascii.begin(), ascii.end(), string->begin());
  return string;
}

// "%d" and "%I64d" print what to_chars prints; no narrow string in between.
template <typename Integer>
ScriptString* makeStringFromInteger(Integer value) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return makeStringFromAscii(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

}  // namespace

ScriptString* newScriptString() {
  if (ScriptString* recycled = stringPool().take()) return recycled;
  // The record and its characters are collected; the destructor never runs.
  void* memory = gcMallocOfSweptKind(sizeof(ScriptString), stringKind());
  if (memory == nullptr) throw std::bad_alloc();
  auto* string = new (memory) ScriptString();
  stringPool().countAllocated();
  return string;
}

void releaseScriptString(ScriptString* string) {
  if (string == nullptr) return;
  if (!stringPool().give(string)) logPrintf(kLogWarning, "releaseScriptString: the string is already in the pool.");
}

PoolCounts scriptStringPoolCounts() { return stringPool().counts(); }

ScriptString* copyScriptString(const ScriptString* string) {
  if (string == nullptr) return nullptr;
  return makeString(*string);
}

ScriptString* copyScriptString(const char16_t* text) {
  if (text == nullptr) return nullptr;
  return makeString(text);
}

ScriptString* copyScriptString(std::nullptr_t) { return nullptr; }

ScriptString* scriptStringFromUtf8(const char* text) {
  if (text == nullptr || *text == '\0') return nullptr;
  // Literals in scripts are mostly ASCII: each byte is its own unit.
  size_t length = 0;
  while (text[length] != '\0' && static_cast<unsigned char>(text[length]) < 0x80) ++length;
  if (text[length] == '\0') return makeStringFromAscii(std::string_view(text, length));
  return makeString(utf8CStringToWide(text));
}

ScriptString* scriptStringFromStdString(std::string_view utf8) {
  if (utf8.empty()) return nullptr;
  // So are most texts from files and databases: no wide copy in between.
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
  if (ascii) return makeStringFromAscii(utf8);
  return makeString(utf8StringToWide(utf8));
}

ScriptString* scriptStringFromWide(std::u16string_view text) {
  if (text.empty()) return nullptr;
  return makeString(text);
}

ScriptString* scriptStringFromWide(const char16_t* text) {
  if (text == nullptr) return nullptr;
  return scriptStringFromWide(std::u16string_view(text));
}

ScriptString* scriptStringFromInt32(int32_t value) { return makeStringFromInteger(value); }

ScriptString* scriptStringFromInt64(int64_t value) { return makeStringFromInteger(value); }

ScriptString* scriptStringFromReal(float value) { return makeStringFromAscii(formatReal32(value)); }

ScriptString* trimString(const ScriptString* string) {
  std::u16string_view text = stringView(string);
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
  if (text.empty()) return nullptr;
  return makeString(text);
}

bool stringsEqual(const ScriptString* a, const ScriptString* b) { return stringView(a) == stringView(b); }

int32_t stringToInt32(const ScriptString* string) { return parseWideInt32(stringView(string)); }

int64_t stringToInt64(const ScriptString* string) { return parseWideNumberToInt64(stringView(string)); }

double stringToReal(const ScriptString* string) { return parseWideReal(stringView(string)); }

std::string toUtf8OrEmpty(const ScriptString* string) { return wideStringToUtf8(stringView(string)); }

std::u16string toWideOrEmpty(const ScriptString* string) { return std::u16string(stringView(string)); }

std::string escapeWideForDisplay(const ScriptString* string) {
  if (string == nullptr) return "(null)";
  return wideStringToUtf8(escapeWideTextForDisplay(stringView(string)));
}

}  // namespace quarix
