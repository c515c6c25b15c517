/*
 * Checks the conversions between text and numbers in both directions, with one table per test.
 * Three tests feed texts to the parsers and the fourth compares formatted texts; each row carries
 * a reason that is printed when it fails. The tables also pin down where the parsers differ: the
 * 64-bit ones read fractions and exponents but refuse leading white space and a plus sign, while
 * the 32-bit one accepts both and stops at a dot.
 */
#include "support/number_text.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace quarix {
namespace {

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();

struct Int64Case {
  const char* text;
  int64_t expected;
  const char* why;
};

// A parser that went through double would fail here: with 53 significant bits,
// 123456789012345678.9 becomes 123456789012345680. The value has to be built from the decimal
// digits, and it is clamped to the 64-bit range instead of wrapping.
constexpr Int64Case kInt64Cases[] = {
    {"12", 12, "digits"},
    {"-12.9", -12, "truncated toward zero"},
    {"1.5e1", 15, "exponent"},
    {"2e-1", 0, "negative exponent below one"},
    {"-3.25E2", -325, "capital E, exact despite binary fractions"},
    {"0.29e2", 29, "exact decimal value, not 28.999..."},
    {"+5", 0, "no leading plus"},
    {" 12", 0, "no leading white space"},
    {"12abc", 12, "stops at the first other character"},
    {"", 0, "empty"},
    {"-", 0, "sign only"},
    {".5e1", 5, "fraction without integer digits"},
    {"1.5e+07", 15000000, "plus sign in the exponent"},
    {"1e", 1, "exponent without digits"},
    {"1e+", 1, "exponent sign without digits"},
    {"2E1x", 20, "stops after the exponent"},
    {"0001.000", 1, "leading and trailing zeros"},
    {"9223372036854775807", kMax64, "largest value"},
    {"-9223372036854775808", kMin64, "smallest value"},
    {"9223372036854775808", kMax64, "one past the largest saturates"},
    {"99999999999999999999", kMax64, "huge integer saturates instead of wrapping"},
    {"-99999999999999999999", kMin64, "huge negative saturates"},
    {"1e18", 1000000000000000000, "large exponent in range"},
    {"1e19", kMax64, "exponent past the range saturates"},
    {"-1e400", kMin64, "exponent past double saturates"},
    {"1e-400", 0, "tiny value"},
    {"0e999999999999", 0, "zero with a huge exponent"},
    {"123456789012345678.9e0", 123456789012345678, "precision beyond double"},
};

TEST(NumberText, ParseNumberToInt64) {
  for (const Int64Case& c : kInt64Cases) {
    EXPECT_EQ(parseNumberToInt64(c.text), c.expected) << c.text << ": " << c.why;
    const std::string narrow = c.text;
    // Copying char by char is a correct widening only because the texts in the table are ASCII. A
    // row with other characters would need real decoding here.
    const std::u16string wide(narrow.begin(), narrow.end());
    EXPECT_EQ(parseWideNumberToInt64(wide.c_str()), c.expected) << c.text << ": " << c.why;
  }
  // Null is accepted and gives 0, the same result as a text without digits.
  EXPECT_EQ(parseNumberToInt64(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(parseWideNumberToInt64(static_cast<const char16_t*>(nullptr)), 0);
}

struct Int32Case {
  const char16_t* text;
  int32_t expected;
  const char* why;
};

TEST(NumberText, ParseWideInt32LikeAtoi) {
  // Out-of-range values are where this goes further than atoi, whose result is undefined there:
  // 2147483648 must give 2147483647.
  const Int32Case cases[] = {
      {u" 42", 42, "leading white space"},
      {u"\t\n 5", 5, "any ASCII white space"},
      {u"+7", 7, "plus sign"},
      {u"-12abc", -12, "stops at the first other character"},
      {u"1.9", 1, "no fraction"},
      {u"abc", 0, "no digits"},
      {u"", 0, "empty"},
      {u"2147483647", kMax32, "largest value"},
      {u"-2147483648", kMin32, "smallest value"},
      {u"2147483648", kMax32, "saturates"},
      {u"-99999999999999999999", kMin32, "saturates negative"},
      {u"\u00A05", 0, "no-break space is not white space"},
  };
  for (const Int32Case& c : cases) EXPECT_EQ(parseWideInt32(c.text), c.expected) << c.why;
}

struct RealCase {
  const char16_t* text;
  double expected;
  const char* why;
};

TEST(NumberText, ParseWideRealLikeAtof) {
  const double inf = std::numeric_limits<double>::infinity();
  const RealCase cases[] = {
      {u"1.5", 1.5, "fraction"},
      {u" -2.5e3", -2500.0, "white space, sign, exponent"},
      {u"+.5", 0.5, "plus and no integer digits"},
      {u"1.5e+07", 1.5e7, "plus in the exponent"},
      {u"3.25xyz", 3.25, "stops at the first other character"},
      {u"5e", 5.0, "incomplete exponent ignored"},
      {u"abc", 0.0, "no number"},
      {u"--5", 0.0, "two signs"},
      {u"", 0.0, "empty"},
      {u"1e400", inf, "overflow"},
      {u"-1e400", -inf, "negative overflow"},
      {u"1e-400", 0.0, "underflow"},
      {u"inf", inf, "infinity by name"},
  };
  // The comparison is exact, with no tolerance. Infinity equals itself, so the overflow rows fit
  // into the table.
  for (const RealCase& c : cases) EXPECT_EQ(parseWideReal(c.text), c.expected) << c.why;
  // NaN is unequal even to itself, so it cannot be a row compared with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(parseWideReal(u"nan")));
}

struct FormatCase {
  // Holds the finished text: the formatter runs while the table is built, which lets one table mix
  // functions with different argument types.
  std::string actual;
  const char* expected;
  const char* why;
};

TEST(NumberText, PrintfTexts) {
  // The real numbers follow the rules of printf's %g: exponent form starts when the decimal
  // exponent is below -4 or reaches the number of significant digits. With seven digits, 12345678
  // has exponent 7 and is rounded to 1.234568e+07, while 1234567 has exponent 6 and stays plain.
  const FormatCase cases[] = {
      {formatReal32(0.1f), "0.1", "seven significant digits, no trailing zeros"},
      {formatReal32(1234567.0f), "1234567", "seven digits fit"},
      {formatReal32(12345678.0f), "1.234568e+07", "eight digits go to exponent form"},
      {formatReal32(1e20f), "1e+20", "two-digit exponent"},
      {formatReal32(-0.0f), "-0", "negative zero"},
      {formatReal64(0.1), "0.1", "fifteen digits"},
      {formatReal64(1.0 / 3.0), "0.333333333333333", "fifteen significant digits"},
      {formatReal64(1e-5), "1e-05", "small exponent"},
      {formatInt64(int64_t{1} << 40), "1099511627776", "all 64 bits"},
      {formatInt64(kMin64), "-9223372036854775808", "smallest"},
      {formatUint32(4294967295u), "4294967295", "unsigned"},
      {formatUint64(std::numeric_limits<uint64_t>::max()), "18446744073709551615", "unsigned 64"},
  };
  // Compares characters, not values, which is what tells "-0" from "0".
  for (const FormatCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.why;
}

}  // namespace
}  // namespace quarix
