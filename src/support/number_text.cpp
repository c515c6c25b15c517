/*
 * Turns decimal text into int64, int32 and double values and numbers back into text, without
 * consulting the locale. The int64 readers share one template for narrow and wide characters that
 * works on the digits themselves, so no floating-point rounding comes in. The int32 and real
 * readers skip leading white space and accept either sign; the real reader copies the candidate
 * characters to ASCII, hands them to std::from_chars and settles range errors itself. Printing
 * goes through std::to_chars into stack buffers. Text without a number gives 0 rather than an
 * error, and no state is kept between calls.
 */
#include "support/number_text.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "support/text_encoding.h"

namespace quarix {
namespace {

template <typename Char>
constexpr bool isDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

// The caller must have tested the character with isDigit first.
template <typename Char>
constexpr int digitValue(Char c) {
  return static_cast<int>(c - Char('0'));
}

// Largest exponent magnitude kept while reading; anything beyond already
// decides the result (saturation or zero).
constexpr int64_t kExponentCap = 1'000'000'000;
// 10^19 > 2^63: a value with more integer digits always saturates.
constexpr int64_t kMaxIntegerDigits = 19;

// Saturates at both ends. A negative magnitude of exactly 2^63 also takes the saturating branch,
// which is its exact value, so the cast before the negation only sees magnitudes that fit.
int64_t applySign(uint64_t magnitude, bool negative) {
  constexpr uint64_t kPositiveLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (!negative) return magnitude > kPositiveLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
  if (magnitude > kPositiveLimit) return std::numeric_limits<int64_t>::min();
  return -static_cast<int64_t>(magnitude);
}

// The value of the decimal text, truncated toward zero. The digits are kept
// as text so the truncation is exact: "0.29e2" is 29, not 28.
template <typename Char>
int64_t parseDecimalToInt64(std::basic_string_view<Char> s) {
  size_t i = 0;
  const size_t n = s.size();
  bool negative = false;
  if (i < n && s[i] == Char('-')) {
    negative = true;
    ++i;
  }

  // Significant digits (leading zeros dropped) and the position of the
  // decimal point among them; only the first ones can reach the result.
  char digits[kMaxIntegerDigits + 1];
  // Goes on counting after the array is full, because pointPosition is taken from it: a 25-digit
  // integer must report 25 places to saturate.
  int64_t digitCount = 0;
  int64_t pointPosition = 0;
  auto keepDigit = [&](Char c) {
    if (digitCount < kMaxIntegerDigits + 1) digits[digitCount] = static_cast<char>(digitValue(c));
    ++digitCount;
  };
  for (; i < n && isDigit(s[i]); ++i) {
    if (digitCount == 0 && s[i] == Char('0')) continue;
    keepDigit(s[i]);
  }
  pointPosition = digitCount;
  if (i < n && s[i] == Char('.')) {
    for (++i; i < n && isDigit(s[i]); ++i) {
      // Zeros between the point and the first significant digit move the point left: "0.05e3"
      // keeps the digit 5 with pointPosition -1, which makes 2 integer digits and the value 50.
      if (digitCount == 0 && s[i] == Char('0')) {
        --pointPosition;
        continue;
      }
      keepDigit(s[i]);
    }
  }

  int64_t exponent = 0;
  if (i < n && (s[i] == Char('e') || s[i] == Char('E'))) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (s[i] == Char('-') || s[i] == Char('+'))) {
      negativeExponent = s[i] == Char('-');
      ++i;
    }
    for (; i < n && isDigit(s[i]); ++i) {
      // The cap is tested before the step, so the exponent stays below 10^10 and cannot overflow
      // however many digits follow.
      if (exponent < kExponentCap) exponent = exponent * 10 + digitValue(s[i]);
    }
    if (negativeExponent) exponent = -exponent;
  }

  // Zero has no leading digit to place, so it must end here: "0e30" would otherwise count 30
  // integer digits and saturate.
  if (digitCount == 0) return 0;
  // The value lies in [10^(m-1), 10^m) with m integer digits.
  const int64_t integerDigits = pointPosition + exponent;
  if (integerDigits <= 0) return 0;
  if (integerDigits > kMaxIntegerDigits) return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  // At most 19 digits are combined, and 10^19 - 1 fits uint64_t, so the loop cannot wrap. Places
  // past the kept digits are zeros: "5e2" has 3 integer digits and becomes 500.
  uint64_t magnitude = 0;
  for (int64_t k = 0; k < integerDigits; ++k) {
    magnitude = magnitude * 10 + (k < digitCount ? static_cast<uint64_t>(digits[k]) : 0);
  }
  return applySign(magnitude, negative);
}

template <typename Char>
std::basic_string_view<Char> viewOf(const Char* text) {
  if (text == nullptr) return {};
  return std::basic_string_view<Char>(text);
}

// The decimal exponent of the leading digit of a real's text (digits, an
// optional fraction and exponent), used to tell overflow from underflow.
int64_t decimalMagnitude(std::string_view s) {
  // For a nonzero text the result p puts the value in [10^(p-1), 10^p): "123" gives 3, "0.001"
  // gives -2 and "1e400" gives 401.
  size_t i = 0;
  int64_t position = 0;
  bool seenDigit = false;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    if (seenDigit || s[i] != '0') {
      seenDigit = true;
      ++position;
    }
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && isDigit(s[i]); ++i) {
      if (seenDigit) continue;
      if (s[i] == '0') --position;
      else seenDigit = true;
    }
  }
  if (i >= s.size() || (s[i] != 'e' && s[i] != 'E')) return position;
  size_t j = i + 1;
  bool negativeExponent = false;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
  int64_t exponent = 0;
  for (; j < s.size() && isDigit(s[j]); ++j) {
    if (exponent < kExponentCap) exponent = exponent * 10 + digitValue(s[j]);
  }
  return position + (negativeExponent ? -exponent : exponent);
}

template <typename Number>
std::string toText(Number value) {
  // The longest 64-bit integer text, that of INT64_MIN, has 20 characters. std::to_chars writes no
  // terminator, so the length comes from result.ptr.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string realText(double value, int precision) {
  char buffer[64];
  // The general format counts significant digits and drops trailing zeros as %g does; at the
  // precisions used here, 7 and 15, the text fits the buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return std::string(buffer, result.ptr);
}

}  // namespace

int64_t parseNumberToInt64(const char* text) { return parseDecimalToInt64(viewOf(text)); }
int64_t parseNumberToInt64(std::string_view text) { return parseDecimalToInt64(text); }
int64_t parseWideNumberToInt64(const char16_t* text) { return parseDecimalToInt64(viewOf(text)); }
int64_t parseWideNumberToInt64(std::u16string_view text) { return parseDecimalToInt64(text); }

int32_t parseWideInt32(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  // One past INT32_MAX is the magnitude of INT32_MIN; anything larger saturates.
  constexpr int64_t kMagnitudeLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + digitValue(text[i]);
    // Clamping after each digit keeps the next step within int64_t for text of any length. The
    // limit 2147483648 becomes -2147483648 after a minus and is lowered to 2147483647 otherwise.
    if (magnitude > kMagnitudeLimit) magnitude = kMagnitudeLimit;
  }
  if (negative) return static_cast<int32_t>(-magnitude);
  return magnitude > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

double parseWideReal(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  // Only ASCII letters, digits, '.' and exponent signs can belong to the number.
  std::string ascii;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Letters are let through for the exponent, "inf" and "nan"; std::from_chars finds the real
    // end, so "12px" still reads as 12.
    const bool numberCharacter = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                                 c == u'.' || c == u'+' || c == u'-';
    if (!numberCharacter) break;
    ascii.push_back(static_cast<char>(c));
  }
  // std::from_chars takes a minus of its own, so a second sign has to be refused here: "--5" gives
  // 0, not 5.
  if (ascii.empty() || ascii[0] == '+' || ascii[0] == '-') return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
  // Overflow and underflow share this error code and leave value unset, so the text decides:
  // "1e400" has magnitude 401 and gives infinity, "1e-400" has -399 and gives 0.
  if (result.ec == std::errc::result_out_of_range) {
    value = decimalMagnitude(ascii) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  // Applied last so that it reaches the range results too: "-1e400" gives negative infinity and
  // "-1e-400" gives -0.0.
  return negative ? -value : value;
}

std::string formatInt64(int64_t value) { return toText(value); }
std::string formatUint32(uint32_t value) { return toText(value); }
std::string formatUint64(uint64_t value) { return toText(value); }
// Seven digits hide the widening: 0.1f is about 0.100000001490116 as a double and prints as "0.1".
std::string formatReal32(float value) { return realText(static_cast<double>(value), 7); }
std::string formatReal64(double value) { return realText(value, 15); }

// Copies each char as one unit without decoding, which is right for ASCII alone.
std::u16string asciiToWide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace quarix
