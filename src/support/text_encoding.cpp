/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, and escapes control characters, quotes and
 * backslashes for display. The UTF-8 entry points all end in utf8ToWide or wideToUtf8, which work
 * through one code point at a time and append it in the other form. Malformed input never stops a
 * conversion: a replacement character takes the place of the broken part and decoding goes on.
 * Null pointers give an empty string.
 */
#include "support/text_encoding.h"

#include <array>
#include <cstring>

#include "support/number_text.h"

namespace quarix {
namespace {

constexpr bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Values from U+10000 up become a surrogate pair: U+1F600 leaves 0xF600 after the subtraction,
// whose upper bits give D83D and lower ten bits DE00.
void appendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// Picks the shortest form by range: U+20AC takes three bytes, E2 82 AC. Surrogates are not checked
// for here, so the caller must replace them first.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// What a lead byte promises: the number of continuation bytes and the range
// allowed for the first of them (narrower than 80..BF where that excludes
// overlong forms, encoded surrogates and values above U+10FFFF).
struct LeadByte {
  int continuationBytes;  // -1: not a lead byte
  uint8_t firstLow;
  uint8_t firstHigh;
  uint8_t payloadMask;
};

// ED lies inside E1..EF, so its narrower rule has to be tested before that range. Stray
// continuation bytes, C0, C1 and everything from F5 up fall through to -1.
constexpr LeadByte describeLeadByte(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF, 0x1F};
  if (b == 0xE0) return {2, 0xA0, 0xBF, 0x0F};
  if (b == 0xED) return {2, 0x80, 0x9F, 0x0F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF, 0x0F};
  if (b == 0xF0) return {3, 0x90, 0xBF, 0x07};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF, 0x07};
  if (b == 0xF4) return {3, 0x80, 0x8F, 0x07};
  return {-1, 0, 0, 0};
}

// The upper half of Windows-1252; undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kAnsiHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The escape of one character, or 0 when it is copied as it is.
constexpr char escapeLetter(char32_t c, bool escapeNul) {
  switch (c) {
    case U'\0': return escapeNul ? '0' : 0;
    case U'\t': return 't';
    case U'\n': return 'n';
    case U'\r': return 'r';
    case U'\'': return '\'';
    case U'\\': return '\\';
    default: return 0;
  }
}

}  // namespace

// Each broken sequence yields one replacement character for the bytes consumed so far. For E2 82
// 41, the 41 cannot continue the sequence, so the result is a replacement character followed by
// "A".
std::u16string utf8ToWide(const char* bytes, size_t count) {
  std::u16string out;
  if (bytes == nullptr || count == 0) return out;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes);
  size_t i = 0;
  // Drops a leading byte order mark; input that is nothing but the mark gives an empty string.
  if (count > 2 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) i = 3;
  // Enough for any input: no byte yields more than one unit, and a four-byte sequence yields two.
  out.reserve(count - i);
  while (i < count) {
    const uint8_t lead = s[i++];
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    }
    const LeadByte form = describeLeadByte(lead);
    if (form.continuationBytes < 0) {
      out.push_back(kReplacementCharacter);
      continue;
    }
    char32_t cp = lead & form.payloadMask;
    uint8_t low = form.firstLow;
    uint8_t high = form.firstHigh;
    bool complete = true;
    for (int k = 0; k < form.continuationBytes; ++k) {
      // A byte that cannot continue the sequence is not consumed: it starts
      // the next one.
      if (i >= count || s[i] < low || s[i] > high) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (s[i++] & 0x3F);
      // Only the first continuation byte has a narrowed range; later ones may be anything in
      // 80..BF.
      low = 0x80;
      high = 0xBF;
    }
    appendCodePoint(out, complete ? cp : kReplacementCharacter);
  }
  return out;
}

std::u16string utf8CStringToWide(const char* text) {
  if (text == nullptr) return {};
  return utf8ToWide(text, std::strlen(text));
}

// The length comes from the view, so embedded NULs are converted too, whereas the C string form
// stops at the first.
std::u16string utf8StringToWide(std::string_view text) { return utf8ToWide(text.data(), text.size()); }

std::u16string utf8BytesToWide(const void* bytes, size_t count) {
  return utf8ToWide(static_cast<const char*>(bytes), count);
}

std::string wideToUtf8(const char16_t* units, size_t count) {
  std::string out;
  if (units == nullptr || count == 0) return out;
  // Exact for ASCII only; other text makes the string grow, up to three bytes per unit.
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char32_t u = units[i];
    if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(units[i + 1])) {
      // Reverses the split of appendCodePoint: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      const char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      appendUtf8(out, cp);
      // Steps over the low surrogate, which would otherwise be taken for an unpaired one.
      ++i;
      continue;
    }
    // A surrogate without its partner, including a high one at the very end, has no valid UTF-8
    // form and is replaced.
    appendUtf8(out, isHighSurrogate(u) || isLowSurrogate(u) ? kReplacementCharacter : u);
  }
  return out;
}

std::string wideStringToUtf8(std::u16string_view text) { return wideToUtf8(text.data(), text.size()); }

std::u16string ansiToWide(const char* bytes, size_t count) {
  std::u16string out;
  if (bytes == nullptr) return out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    // Outside 80..9F a Windows-1252 byte equals its code point, so only that range needs the
    // table: 80 becomes U+20AC. The unsigned b keeps the index from going negative.
    out.push_back(b >= 0x80 && b <= 0x9F ? kAnsiHighControls[b - 0x80] : char16_t{b});
  }
  return out;
}

// The first unit decides the byte order: FEFF means native, FFFE means every unit is swapped, and
// either mark is dropped. Without a mark the units are taken as native.
std::u16string utf16ToWide(const char16_t* units, size_t count) {
  if (units == nullptr || count == 0) return {};
  if (units[0] == 0xFEFF) return std::u16string(units + 1, count - 1);
  if (units[0] == 0xFFFE) return swappedUtf16ToWide(units + 1, count - 1);
  return std::u16string(units, count);
}

std::u16string swappedUtf16ToWide(const char16_t* units, size_t count) {
  std::u16string out;
  if (units == nullptr) return out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char16_t u = units[i];
    // The shift happens in int, and the cast cuts off the excess: 0x4100 becomes 0x410041, then
    // 0x0041.
    out.push_back(static_cast<char16_t>((u >> 8) | (u << 8)));
  }
  return out;
}

std::u16string intToWide(int32_t value) {
  const std::string digits = formatInt32(value);
  return std::u16string(digits.begin(), digits.end());
}

std::string intToString(int32_t value) { return formatInt32(value); }

std::string formatInt32(int32_t value) { return formatInt64(value); }

std::string escapeForDisplay(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (; *text != '\0'; ++text) {
    // The loop ends at NUL, so NUL never needs an escape here. Bytes from 80 up match no case and
    // are copied, which leaves UTF-8 sequences whole.
    const char letter = escapeLetter(static_cast<unsigned char>(*text), false);
    if (letter != 0) {
      out.push_back('\\');
      out.push_back(letter);
    } else {
      out.push_back(*text);
    }
  }
  return out;
}

std::u16string escapeWideTextForDisplay(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    // A view can contain NUL, so it is shown as \0. Surrogates match no case, so pairs pass
    // through unit by unit.
    const char letter = escapeLetter(c, true);
    if (letter != 0) {
      out.push_back(u'\\');
      out.push_back(static_cast<char16_t>(letter));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace quarix
