#pragma once
// Conversions between the engine's two text forms: wide text (UTF-16 units,
// the form of script strings) and narrow text holding UTF-8 (the log, file
// names, compiler identifiers, most file formats). Also reads text in the
// ANSI code page and in UTF-16 with a byte-order mark, and escapes text for
// display in dumps. Nothing here fails: bad input decodes to U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarix {

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

// UTF-8 bytes to wide text. A leading EF BB BF is skipped when more than two
// bytes are given. Each malformed sequence (bad lead byte, truncated or
// overlong sequence, encoded surrogate, value above U+10FFFF) becomes one
// U+FFFD per maximal invalid subpart. Embedded NULs are kept.
std::u16string utf8ToWide(const char* bytes, size_t count);
std::u16string utf8CStringToWide(const char* text);  // NUL-terminated; null gives ""
std::u16string utf8StringToWide(std::string_view text);
std::u16string utf8BytesToWide(const void* bytes, size_t count);

// Wide text to UTF-8. A surrogate without its partner becomes U+FFFD
// (EF BF BD). Embedded NULs are kept.
std::string wideToUtf8(const char16_t* units, size_t count);
std::string wideStringToUtf8(std::u16string_view text);

// Bytes in the ANSI code page (Windows-1252; the five bytes it leaves
// undefined map to the C1 control of the same value). No mark is looked for.
std::u16string ansiToWide(const char* bytes, size_t count);

// UTF-16 units honouring a byte-order mark: a leading FEFF is dropped, a
// leading FFFE means the remaining units are byte-swapped; otherwise the
// units are taken as they are.
std::u16string utf16ToWide(const char16_t* units, size_t count);
// Every unit has its two bytes exchanged (big-endian input).
std::u16string swappedUtf16ToWide(const char16_t* units, size_t count);

// "%d" of the value, wide and narrow (intToString and formatInt32 are one function).
std::u16string intToWide(int32_t value);
std::string intToString(int32_t value);
std::string formatInt32(int32_t value);

// Display escapes: NUL (wide form only), tab, line feed, carriage return,
// apostrophe and backslash are written with a backslash; all else is copied.
std::string escapeForDisplay(const char* text);  // NUL-terminated; null gives ""
std::u16string escapeWideTextForDisplay(std::u16string_view text);

// White space of script text: the ASCII set (space, tab, LF, VT, FF, CR).
constexpr bool isAsciiSpace(char32_t c) {
  return c == U' ' || (c >= U'\t' && c <= U'\r');
}

}  // namespace quarix
