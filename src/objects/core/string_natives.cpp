#include "objects/core/string_natives.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {

namespace {

// The unit that an out-of-range ix hands out.
char16_t spareUnit = 0;

constexpr char kSoundexTable[] = "01230120022455012623010202";

constexpr char kLoremIpsum[] =
    "Lorem ipsum dolor sit amet, consectetur adipisicing elit, sed do eiusmod tempor incididunt ut labore et "
    "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip "
    "ex ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore eu "
    "fugiat nulla pariatur. Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia deserunt "
    "mollit anim id est laborum.";

ScriptString* fromView(std::u16string_view text) { return scriptStringFromWide(text); }

char16_t lowerUnit(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit; }
char16_t upperUnit(char16_t unit) { return unit >= u'a' && unit <= u'z' ? unit - (u'a' - u'A') : unit; }

// Orders two texts: empty first, then unit by unit, a prefix first.
int compareTexts(const ScriptString* a, const ScriptString* b) { return stringView(a).compare(stringView(b)); }

// Case-insensitive searches compare units folded in place: a lowered copy
// of the text would cost its whole length in memory at every call. Folding
// keeps every unit where it is, so positions are the text's own. Only the
// sought text, short as a rule, is lowered once.
class FoldedPattern {
public:
  explicit FoldedPattern(std::u16string_view find) : lowered_(find) {
    for (char16_t& unit : lowered_) unit = lowerUnit(unit);
    first_ = lowered_.empty() ? 0 : lowered_[0];
    firstUpper_ = upperUnit(first_);
  }
  size_t size() const { return lowered_.size(); }
  // Whether the text at `at` matches; the caller keeps at + size() within it.
  bool matchesAt(std::u16string_view text, size_t at) const {
    if (text[at] != first_ && text[at] != firstUpper_) return false;
    for (size_t k = 1; k < lowered_.size(); ++k) {
      if (lowerUnit(text[at + k]) != lowered_[k]) return false;
    }
    return true;
  }

private:
  std::u16string lowered_;
  char16_t first_ = 0;
  char16_t firstUpper_ = 0;
};

// A search for one text, exact or with ASCII letters folded. An empty text
// is found where string_view finds it.
class TextSearch {
public:
  TextSearch(std::u16string_view find, bool exact) : find_(find), folded_(exact || find.empty() ? u"" : find) {}

  // The first occurrence at or after start.
  size_t next(std::u16string_view text, size_t start) const {
    if (folded_.size() == 0) return text.find(find_, start);
    if (find_.size() > text.size()) return std::u16string_view::npos;
    for (size_t at = start; at <= text.size() - find_.size(); ++at) {
      if (folded_.matchesAt(text, at)) return at;
    }
    return std::u16string_view::npos;
  }

  size_t last(std::u16string_view text) const {
    if (folded_.size() == 0) return text.rfind(find_);
    if (find_.size() > text.size()) return std::u16string_view::npos;
    for (size_t at = text.size() - find_.size() + 1; at-- > 0;) {
      if (folded_.matchesAt(text, at)) return at;
    }
    return std::u16string_view::npos;
  }

private:
  std::u16string_view find_;
  FoldedPattern folded_;  // empty for an exact search
};

MapHandle* splitText(const ScriptString* text, const ScriptString* separator, bool keepSeparators) {
  if (isEmptyString(text) || isEmptyString(separator)) return nullptr;
  const std::u16string_view whole = stringView(text);
  const std::u16string_view sep = stringView(separator);
  MapHandle* list = nullptr;
  size_t begin = 0;
  for (;;) {
    const size_t found = whole.find(sep, begin);
    if (found == std::u16string_view::npos) break;
    // A zero-length piece is stored as a string of its own, not as null.
    ScriptString* piece = newScriptString();
    piece->assign(whole.substr(begin, found - begin));
    appendString(&list, piece);
    if (keepSeparators) appendString(&list, copyScriptString(separator));
    begin = found + sep.size();
  }
  ScriptString* rest = newScriptString();
  rest->assign(whole.substr(begin));
  appendString(&list, rest);
  return list;
}

// A copy of the text with every unit mapped; null for an empty text.
ScriptString* mappedUnits(const ScriptString* text, char16_t (*map)(char16_t)) {
  if (isEmptyString(text)) return nullptr;
  ScriptString* result = newScriptString();
  result->assign(*text);
  for (char16_t& unit : *result) unit = map(unit);
  return result;
}

// The string as made so far, or null (and the string back in the pool) when
// it came out empty.
ScriptString* nullWhenEmpty(ScriptString* built) {
  if (!built->empty()) return built;
  releaseScriptString(built);
  return nullptr;
}

int32_t clampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace

std::u16string asciiLower(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& unit : result) unit = lowerUnit(unit);
  return result;
}

std::u16string asciiUpper(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& unit : result) unit = upperUnit(unit);
  return result;
}

namespace {

// Whether a text of `units` code units can exist; a log line when not.
bool fitsStringLength(const char* operation, size_t units) {
  if (units <= static_cast<size_t>(INT32_MAX)) return true;
  logPrintf(kLogWarning, "%s: a text of %zu characters is longer than a text can be; the text is kept as it was.",
            operation, units);
  return false;
}

}  // namespace

ScriptString* stringConcat(const ScriptString* a, const ScriptString* b) {
  if (isEmptyString(a)) return copyScriptString(b);
  if (isEmptyString(b)) return copyScriptString(a);
  // A text counts its length in 32 bits: a longer one would wrap. The left
  // side is the result then, so `s = s + t` keeps s as it was.
  if (!fitsStringLength("+", a->size() + b->size())) return copyScriptString(a);
  try {
    ScriptString* result = newScriptString();
    result->reserve(a->size() + b->size());
    result->assign(*a);
    result->append(*b);
    return result;
  } catch (const std::bad_alloc&) {
    logPrintf(kLogWarning, "+: out of memory for a text of %zu characters.", a->size() + b->size());
    return copyScriptString(a);
  }
}

bool stringEq(const ScriptString* a, const ScriptString* b) { return stringsEqual(a, b); }

// Literals are mostly ASCII, each byte its own unit: compared in place, with
// no wide copy of the literal made at every comparison.
bool stringEqCstr(const ScriptString* a, const char* c) {
  const std::u16string_view text = stringView(a);
  if (c == nullptr) return text.empty();
  size_t i = 0;
  for (; c[i] != '\0' && static_cast<unsigned char>(c[i]) < 0x80; ++i) {
    if (i == text.size() || text[i] != static_cast<char16_t>(c[i])) return false;
  }
  if (c[i] == '\0') return i == text.size();
  return text == utf8CStringToWide(c);
}

bool stringNe(const ScriptString* a, const ScriptString* b) { return !stringsEqual(a, b); }
bool stringLt(const ScriptString* a, const ScriptString* b) { return compareTexts(a, b) < 0; }
bool stringGe(const ScriptString* a, const ScriptString* b) { return compareTexts(a, b) >= 0; }
bool stringGt(const ScriptString* a, const ScriptString* b) { return compareTexts(a, b) > 0; }
bool stringLe(const ScriptString* a, const ScriptString* b) { return compareTexts(a, b) <= 0; }
bool stringNot(const ScriptString* a) { return isEmptyString(a); }

void stringAssign(ScriptString** variable, const ScriptString* value) {
  if (variable == nullptr || *variable == value) return;  // assigning a string to itself keeps it
  ScriptString* copy = isEmptyString(value) ? nullptr : copyScriptString(value);
  releaseScriptString(*variable);
  *variable = copy;
}

void stringAssignCstr(ScriptString** variable, const char* value) {
  if (variable == nullptr) return;
  releaseScriptString(*variable);
  *variable = scriptStringFromUtf8(value);
}

void stringAppendAssign(ScriptString** variable, const ScriptString* value) {
  if (variable == nullptr || isEmptyString(value)) return;
  if (!isEmptyString(*variable)) {
    if (!fitsStringLength("+=", (*variable)->size() + value->size())) return;
    try {
      (*variable)->append(*value);
    } catch (const std::bad_alloc&) {
      logPrintf(kLogWarning, "+=: out of memory for a text of %zu characters.", (*variable)->size() + value->size());
    }
    return;
  }
  *variable = copyScriptString(value);
}

// Strings are never shared: a variable's string is its own, so growing it
// in place (geometrically, as the string's append does) changes no other
// holder. `left` is not s's string when working out `value` gave s another
// one; the sum is made as a new string then, as + makes it.
void stringAppendTo(ScriptString** variable, const ScriptString* left, const ScriptString* value) {
  if (variable == nullptr) return;
  if (*variable == left) {
    stringAppendAssign(variable, value);
    return;
  }
  ScriptString* sum = stringConcat(left, value);
  if (isEmptyString(sum)) {
    releaseScriptString(sum);
    sum = nullptr;
  }
  releaseScriptString(*variable);
  *variable = sum;
}

char16_t* stringIndex(ScriptString* text, int32_t index) {
  if (text != nullptr && index >= 0 && static_cast<size_t>(index) < text->size()) return &(*text)[index];
  logPrintf(kLogWarning, "string index out of bounds.");
  spareUnit = 0;
  return &spareUnit;
}

void stringDestroy(ScriptString* text) { releaseScriptString(text); }

namespace {
std::u16string_view listedPart(const ScriptString* part) {
  return part == nullptr ? std::u16string_view(u"(null)") : stringView(part);
}
}  // namespace

// Two passes over the parts: the result is made once at its final size,
// with no wide copy in between.
ScriptString* stringConcatList(int32_t count, ...) {
  if (count <= 0) return nullptr;
  va_list parts;
  va_start(parts, count);
  size_t units = 0;
  for (int32_t i = 0; i < count; ++i) units += listedPart(va_arg(parts, const ScriptString*)).size();
  va_end(parts);
  if (!fitsStringLength("+", units)) return nullptr;
  if (units == 0) return nullptr;
  ScriptString* result = newScriptString();
  result->clear();
  result->reserve(units);
  va_start(parts, count);
  for (int32_t i = 0; i < count; ++i) result->append(listedPart(va_arg(parts, const ScriptString*)));
  va_end(parts);
  return result;
}

ScriptString* stringLeft(const ScriptString* text, int32_t count) {
  if (isEmptyString(text) || count <= 0) return nullptr;
  return fromView(stringView(text).substr(0, static_cast<size_t>(count)));
}

ScriptString* stringRight(const ScriptString* text, int32_t count) {
  if (isEmptyString(text) || count <= 0) return nullptr;
  const std::u16string_view whole = stringView(text);
  const size_t n = std::min(whole.size(), static_cast<size_t>(count));
  return fromView(whole.substr(whole.size() - n));
}

ScriptString* stringMidFrom(const ScriptString* text, int32_t start) {
  const std::u16string_view whole = stringView(text);
  if (start < 0 || static_cast<size_t>(start) >= whole.size()) return nullptr;
  return fromView(whole.substr(static_cast<size_t>(start)));
}

ScriptString* stringMid(const ScriptString* text, int32_t start, int32_t count) {
  const std::u16string_view whole = stringView(text);
  if (start < 0 || count <= 0 || static_cast<size_t>(start) >= whole.size()) return nullptr;
  // substr clamps the count in size_t: no 32-bit sum of start and count.
  return fromView(whole.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

ScriptString* stringUpper(const ScriptString* text) { return mappedUnits(text, upperUnit); }
ScriptString* stringLower(const ScriptString* text) { return mappedUnits(text, lowerUnit); }
ScriptString* stringTrim(const ScriptString* text) { return trimString(text); }

ScriptString* stringLtrim(const ScriptString* text) {
  const std::u16string_view whole = stringView(text);
  size_t first = 0;
  while (first < whole.size() && isAsciiSpace(whole[first])) ++first;
  return fromView(whole.substr(first));
}

ScriptString* stringRtrim(const ScriptString* text) {
  std::u16string_view whole = stringView(text);
  size_t end = whole.size();
  while (end > 0 && isAsciiSpace(whole[end - 1])) --end;
  return fromView(whole.substr(0, end));
}

int32_t stringLengthNative(const ScriptString* text) { return static_cast<int32_t>(stringLength(text)); }

MapHandle* stringSplit(const ScriptString* text, const ScriptString* separator) {
  return splitText(text, separator, false);
}

MapHandle* stringDsplit(const ScriptString* text, const ScriptString* separator) {
  return splitText(text, separator, true);
}

ScriptString* stringJoin(const MapHandle* list, const ScriptString* separator) {
  if (list == nullptr || list->elementType != kTypeString) return nullptr;
  const int32_t count = integerKeyCount(list);
  // A key the list lacks reads as an empty element.
  const auto element = [list](int32_t key) {
    const MapCell* cell = findCell(list, key);
    return cell == nullptr ? std::u16string_view() : stringView(static_cast<const ScriptString*>(cell->pointer));
  };
  // Measured first, so the result is made once at its final size.
  size_t units = count > 1 ? static_cast<size_t>(count - 1) * stringLength(separator) : 0;
  for (int32_t key = 0; key < count; ++key) units += element(key).size();
  if (units == 0) return nullptr;
  if (!fitsStringLength("join", units)) return nullptr;
  ScriptString* result = newScriptString();
  result->clear();
  result->reserve(units);
  for (int32_t key = 0; key < count; ++key) {
    if (key > 0) result->append(stringView(separator));
    result->append(element(key));
  }
  return result;
}

int32_t stringInstr(const ScriptString* text, const ScriptString* find, int32_t start, bool exact) {
  const std::u16string_view whole = stringView(text);
  if (whole.empty() || isEmptyString(find)) return -1;
  if (start < 0 || static_cast<size_t>(start) >= whole.size()) return -1;
  const size_t found = TextSearch(stringView(find), exact).next(whole, static_cast<size_t>(start));
  return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

int32_t stringInstrrev(const ScriptString* text, const ScriptString* find, int32_t start, bool exact) {
  if (isEmptyString(text) || isEmptyString(find)) return -1;
  const size_t found = TextSearch(stringView(find), exact).last(stringView(text));
  if (found == std::u16string_view::npos || static_cast<int64_t>(found) < start) return -1;
  return static_cast<int32_t>(found);
}

ScriptString* stringReplaceFrom(const ScriptString* text, const ScriptString* find, const ScriptString* with,
                                int32_t start, bool exact) {
  const std::u16string_view whole = stringView(text);
  if (whole.empty()) return nullptr;
  if (isEmptyString(find) || start < 0 || static_cast<size_t>(start) >= whole.size()) return copyScriptString(text);
  const std::u16string_view pattern = stringView(find);
  const std::u16string_view replacement = stringView(with);
  // Counted first, so the result is allocated once at its final size.
  const TextSearch search(pattern, exact);
  size_t matches = 0;
  for (size_t at = search.next(whole, static_cast<size_t>(start)); at != std::u16string_view::npos;
       at = search.next(whole, at + pattern.size())) {
    ++matches;
  }
  if (matches == 0) return copyScriptString(text);
  const size_t units = whole.size() - matches * pattern.size() + matches * replacement.size();
  if (!fitsStringLength("replace", units)) return copyScriptString(text);
  ScriptString* result = newScriptString();
  result->clear();
  result->reserve(units);
  size_t position = 0;
  for (size_t at = search.next(whole, static_cast<size_t>(start)); at != std::u16string_view::npos;
       at = search.next(whole, at + pattern.size())) {
    result->append(whole.substr(position, at - position));
    result->append(replacement);
    position = at + pattern.size();
  }
  result->append(whole.substr(position));
  return nullWhenEmpty(result);
}

ScriptString* stringReplace(const ScriptString* text, const ScriptString* find, const ScriptString* with) {
  return stringReplaceFrom(text, find, with, 0, false);
}

ScriptString* stringRepeat(const ScriptString* text, int32_t count) {
  if (isEmptyString(text) || count <= 0) return nullptr;
  const int64_t units = static_cast<int64_t>(stringLength(text)) * count;
  if (units > kMaxBuiltStringUnits) {
    logPrintf(kLogWarning, "repeat: a result of %" PRId64 " characters is too long.", units);
    return nullptr;
  }
  ScriptString* result = newScriptString();
  result->clear();
  result->reserve(static_cast<size_t>(units));
  for (int32_t i = 0; i < count; ++i) result->append(*text);
  return result;
}

ScriptString* stringChr(int32_t code) {
  ScriptString* result = newScriptString();
  result->assign(1, static_cast<char16_t>(code & 0xFFFF));
  return result;
}

int32_t stringOrd(const ScriptString* text) { return isEmptyString(text) ? 0 : (*text)[0]; }

int32_t stringLevenshteinWeighted(const ScriptString* s, const ScriptString* t, int32_t insertCost,
                                  int32_t replaceCost, int32_t deleteCost) {
  const std::u16string_view a = stringView(s);
  const std::u16string_view b = stringView(t);
  if (a.size() > 255 || b.size() > 255) return -1;
  // Costs are summed in 64 bits: large weights cannot wrap the distance.
  const int64_t insert = insertCost;
  const int64_t replace = replaceCost;
  const int64_t remove = deleteCost;
  int64_t distance = 0;
  if (a.empty()) {
    distance = insert * static_cast<int64_t>(b.size());
  } else if (b.empty()) {
    distance = remove * static_cast<int64_t>(a.size());
  } else {
    std::vector<int64_t> previous(b.size() + 1);
    std::vector<int64_t> current(b.size() + 1);
    for (size_t k = 0; k <= b.size(); ++k) previous[k] = static_cast<int64_t>(k) * insert;
    for (size_t j = 0; j < a.size(); ++j) {
      current[0] = previous[0] + remove;
      for (size_t k = 0; k < b.size(); ++k) {
        const int64_t substitute = previous[k] + (a[j] == b[k] ? 0 : replace);
        current[k + 1] = std::min({substitute, previous[k + 1] + remove, current[k] + insert});
      }
      std::swap(previous, current);
    }
    distance = previous[b.size()];
  }
  const int32_t result = clampToInt32(distance);
  if (result != distance) logPrintf(kLogWarning, "levenshtein: the distance %" PRId64 " does not fit in int32.", distance);
  return result;
}

int32_t stringLevenshtein(const ScriptString* s, const ScriptString* t) {
  return stringLevenshteinWeighted(s, t, 1, 1, 1);
}

ScriptString* stringSoundex(const ScriptString* text) {
  if (isEmptyString(text)) return nullptr;
  std::u16string code;
  char lastCode = 0;
  for (char16_t unit : stringView(text)) {
    if (code.size() == 4) break;
    const char16_t letter = upperUnit(unit);
    if (letter < u'A' || letter > u'Z') continue;
    const char letterCode = kSoundexTable[letter - u'A'];
    if (code.empty()) {
      code.push_back(letter);
    } else if (letterCode != lastCode && letterCode != '0') {
      code.push_back(static_cast<char16_t>(letterCode));
    }
    lastCode = letterCode;
  }
  code.resize(4, u'0');
  return fromView(code);
}

ScriptString* loremIpsum() { return scriptStringFromUtf8(kLoremIpsum); }

}  // namespace quarix
