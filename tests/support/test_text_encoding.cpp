/*
 * Checks the conversions between UTF-8, UTF-16, single-byte text and the escaped form used for
 * display. Tables of input, expected result and reason cover the edge cases, and the reason is
 * printed when a row fails. Malformed input is never an error: bad parts become U+FFFD, so results
 * can be compared directly. A random test then checks the general rules that the tables show by
 * example, using hasLoneSurrogate as its own judge of well-formed text.
 */
#include "support/text_encoding.h"

#include <climits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace quarix {
namespace {

using namespace std::string_literals;

// The input is a std::string because it carries its length: a row with an embedded NUL would
// otherwise end there. Such rows need the s suffix, since a plain literal stops at the first NUL
// when converted.
struct Utf8Case {
  std::string bytes;
  std::u16string expected;
  const char* why;
};

// The number of U+FFFD shows where decoding resumes. E2 82 is a good start cut short and gives
// one. E0 80 80 gives three, because 80 may not follow E0: the lead fails alone, and then each
// stray continuation byte fails.
TEST(TextEncoding, Utf8ToWideDecodesAndReplacesBadSequences) {
  const Utf8Case cases[] = {
      {"A", u"A", "ASCII"},
      {"\xC3\xA9", u"\u00E9", "two-byte form"},
      {"\xE2\x82\xAC", u"\u20AC", "three-byte form"},
      {"\xF0\x9F\x98\x80", u"\U0001F600", "four bytes become a surrogate pair"},
      {"\xEF\xBB\xBF", u"", "only a byte-order mark"},
      {"\xEF\xBB\xBF" "A", u"A", "mark skipped"},
      {"A\xEF\xBB\xBF", u"A\uFEFF", "a mark after the start is text"},
      {"\xEF\xBB", u"\uFFFD", "two bytes are not a mark; a truncated sequence is one U+FFFD"},
      {"a\0b"s, u"a\0b"s, "embedded NUL kept"},
      {"\xFF", u"\uFFFD", "byte that never starts a sequence"},
      {"\x80", u"\uFFFD", "lone continuation byte"},
      {"\xC0\x80", u"\uFFFD\uFFFD", "overlong NUL: bad lead, then a stray continuation"},
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD", "overlong three-byte form"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "encoded surrogate"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "above U+10FFFF"},
      {"\xE2\x82", u"\uFFFD", "truncated at the end"},
      {"\xE2\x82" "A", u"\uFFFDA", "truncated: the next byte starts anew"},
      {"\xF0\x9F\x98", u"\uFFFD", "truncated four-byte form"},
      {"\xC3\xA9\xFF\xC3\xA9", u"\u00E9\uFFFD\u00E9", "one bad byte between good ones"},
  };
  for (const Utf8Case& c : cases) {
    // The three entry points take the same bytes in different forms and must agree on each row,
    // including the skipped byte-order mark.
    EXPECT_EQ(utf8ToWide(c.bytes.data(), c.bytes.size()), c.expected) << c.why;
    EXPECT_EQ(utf8StringToWide(c.bytes), c.expected) << c.why;
    EXPECT_EQ(utf8BytesToWide(c.bytes.data(), c.bytes.size()), c.expected) << c.why;
  }
}

TEST(TextEncoding, Utf8NullAndCStringInput) {
  // A null pointer gives empty text even with a length of 5, so the length must not be trusted
  // before the pointer is checked.
  EXPECT_EQ(utf8ToWide(nullptr, 5), u"");
  EXPECT_EQ(utf8CStringToWide(nullptr), u"");
  EXPECT_EQ(utf8CStringToWide("a\xC3\xA9"), u"a\u00E9");
}

struct WideCase {
  std::u16string units;
  std::string expected;
  const char* why;
};

// U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give the high surrogate D83D and its
// lower ten, 0x200, the low one DE00. The broken rows reuse these halves apart or in the wrong
// order, and each lone half becomes EF BF BD, the UTF-8 form of U+FFFD.
TEST(TextEncoding, WideToUtf8EncodesAndReplacesLoneSurrogates) {
  const WideCase cases[] = {
      {u"A", "A", "ASCII"},
      {u"\u00E9", "\xC3\xA9", "two bytes"},
      {u"\u20AC", "\xE2\x82\xAC", "three bytes"},
      {u"\U0001F600", "\xF0\x9F\x98\x80", "surrogate pair gives four bytes"},
      {u"\uFFFF", "\xEF\xBF\xBF", "last BMP unit"},
      {u"a\0b"s, "a\0b"s, "embedded NUL keeps the full length"},
      {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD", "lone high surrogate"},
      {std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD", "lone low surrogate"},
      {std::u16string{char16_t(0xD83D), u'A'}, "\xEF\xBF\xBD" "A", "high surrogate before a letter"},
      {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD", "reversed pair"},
      {std::u16string{u'x', char16_t(0xD83D)}, "x\xEF\xBF\xBD", "high surrogate at the end"},
  };
  for (const WideCase& c : cases) {
    EXPECT_EQ(wideToUtf8(c.units.data(), c.units.size()), c.expected) << c.why;
    EXPECT_EQ(wideStringToUtf8(c.units), c.expected) << c.why;
  }
  EXPECT_EQ(wideToUtf8(nullptr, 3), "");
}

TEST(TextEncoding, ValidTextRoundTrips) {
  const std::u16string texts[] = {u"", u"plain", u"\u00E9t\u00E9 \u20AC 5", u"\U0001F600\U0010FFFF", u"a\0b"s};
  for (const std::u16string& text : texts) {
    EXPECT_EQ(utf8StringToWide(wideStringToUtf8(text)), text);
  }
}

// True if a high surrogate is not followed directly by a low one, or a low one appears without a
// high one before it. Empty text gives false.
bool hasLoneSurrogate(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      // The length check comes first, so a high surrogate at the very end counts as lone without
      // reading past the text.
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
      // Steps over the low half of a good pair, which the next turn would otherwise report as
      // lone.
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Random input of every kind decodes to well-formed text, which then
// survives a round trip unchanged.
TEST(TextEncoding, ArbitraryInputGivesWellFormedText) {
  // A fixed seed repeats the same inputs on each run, so a failure can be reproduced.
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 24, '\0');
    // A quarter of the bytes are forced into 80 to FF, which makes broken and multi-byte sequences
    // more frequent than even chance would.
    for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 0x80 + random() % 0x80 : random() % 256);
    const std::u16string decoded = utf8StringToWide(bytes);
    ASSERT_FALSE(hasLoneSurrogate(decoded));
    ASSERT_EQ(utf8StringToWide(wideStringToUtf8(decoded)), decoded);

    std::u16string units(random() % 12, u'\0');
    // A third of the units fall in D800 to DFFF, the surrogates, which evenly spread values would
    // hit only once in 32.
    for (char16_t& u : units) u = static_cast<char16_t>(random() % 3 == 0 ? 0xD800 + random() % 0x800 : random() % 0x10000);
    const std::u16string cleaned = utf8StringToWide(wideStringToUtf8(units));
    ASSERT_FALSE(hasLoneSurrogate(cleaned));
    // Encoding the cleaned text must give the same bytes as encoding the raw units: a lone D800 is
    // written as EF BF BD, read back as U+FFFD and written as EF BF BD again.
    ASSERT_EQ(wideStringToUtf8(cleaned), wideStringToUtf8(units));
    // Units with a lone surrogate come back changed, so equality is asked only of well-formed
    // input.
    if (!hasLoneSurrogate(units)) {
      ASSERT_EQ(cleaned, units);
    }
  }
}

struct Utf16Case {
  std::u16string units;
  std::u16string expected;
  const char* why;
};

TEST(TextEncoding, Utf16ToWideHonoursByteOrderMark) {
  const Utf16Case cases[] = {
      {std::u16string{char16_t(0xFFFE), char16_t(0x4100), char16_t(0x4200)}, u"AB", "swapped mark swaps the rest"},
      {std::u16string{char16_t(0xFEFF), u'A'}, u"A", "mark dropped"},
      {u"A", u"A", "no mark: units as they are"},
      {std::u16string{char16_t(0xFEFF)}, u"", "only a mark"},
      {u"", u"", "empty"},
  };
  for (const Utf16Case& c : cases) EXPECT_EQ(utf16ToWide(c.units.data(), c.units.size()), c.expected) << c.why;
  // With the bytes of each unit swapped, 0x4100 becomes 0x0041, the letter A, and 0xAC20 becomes
  // 0x20AC, the euro sign. No mark is needed, because the caller states the order.
  const char16_t bigEndian[] = {0x4100, 0xAC20};
  EXPECT_EQ(swappedUtf16ToWide(bigEndian, 2), u"A\u20AC");
}

TEST(TextEncoding, AnsiToWideMapsCodePage) {
  // Each byte gives exactly one unit, eight in and eight out. EF BB BF therefore stays as three
  // letters, where the UTF-8 functions would see a mark at the start of the text.
  const std::string bytes = "A\xEF\xBB\xBF\x80\x81\xE9\x9F";
  EXPECT_EQ(ansiToWide(bytes.data(), bytes.size()), u"A\u00EF\u00BB\u00BF\u20AC\u0081\u00E9\u0178")
      << "no mark skipped; 0x80 is the euro sign; undefined 0x81 keeps its value";
}

struct EscapeCase {
  std::u16string text;
  std::string expected;
  const char* why;
};

TEST(TextEncoding, DisplayEscapes) {
  const EscapeCase cases[] = {
      {u"\n\\", "\\n\\\\", "line feed and backslash"},
      {u"\t\r", "\\t\\r", "tab and carriage return"},
      {u"it's", "it\\'s", "apostrophe"},
      {u"\"q\"", "\"q\"", "double quotes are copied"},
      {u"a\0b"s, "a\\0b", "NUL in the wide form"},
      {u"\u00E9", "\xC3\xA9", "other characters copied"},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(wideStringToUtf8(escapeWideTextForDisplay(c.text)), c.expected) << c.why;
  }
  EXPECT_EQ(escapeForDisplay("it's\n\\"), "it\\'s\\n\\\\");
  // The narrow form takes a C string and cannot see past the NUL; the wide form above knows its
  // length and writes \0 instead.
  EXPECT_EQ(escapeForDisplay("a\0b"), "a") << "NUL ends narrow input";
  EXPECT_EQ(escapeForDisplay(nullptr), "");
}

TEST(TextEncoding, IntegerTexts) {
  // INT_MIN has no positive counterpart in int, so a conversion that negates first would overflow.
  EXPECT_EQ(intToWide(INT_MIN), u"-2147483648");
  EXPECT_EQ(intToString(42), "42");
  EXPECT_EQ(formatInt32(-7), "-7");
}

}  // namespace
}  // namespace quarix
