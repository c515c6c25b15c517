#pragma once
// Locale-free reading and printing of numbers in script text. Decimal point
// is always '.'; white space is the ASCII set.

#include <cstdint>
#include <string>
#include <string_view>

namespace quarix {

// Decimal text to a signed 64-bit value: an optional leading '-' (no '+', no
// white space), digits, an optional '.' fraction and an optional 'e'/'E'
// exponent with an optional sign. The value is truncated toward zero and
// saturates at the int64 limits; 0 when no digit leads. Null gives 0.
int64_t parseNumberToInt64(const char* text);
int64_t parseNumberToInt64(std::string_view text);
int64_t parseWideNumberToInt64(const char16_t* text);
int64_t parseWideNumberToInt64(std::u16string_view text);

// The reading of an integer as the C runtime's atoi does it: leading white
// space, an optional sign, decimal digits up to the first other character;
// 0 when there are none. Saturates at the int32 limits.
int32_t parseWideInt32(std::u16string_view text);

// The reading of a real as atof does it: leading white space, an optional
// sign, then the longest prefix of digits with an optional '.' fraction and
// an optional exponent (also "inf", "infinity" and "nan"); 0 when there is
// none. Too large a value gives +-infinity, too small +-0.
double parseWideReal(std::u16string_view text);

// printf texts: "%d"/"%I64d", "%u", "%I64u", "%.7g" (of the value widened to
// double) and "%.15g".
std::string formatInt64(int64_t value);
std::string formatUint32(uint32_t value);
std::string formatUint64(uint64_t value);
std::string formatReal32(float value);
std::string formatReal64(double value);

// Wide copies of the ASCII texts above.
std::u16string asciiToWide(std::string_view ascii);

}  // namespace quarix
