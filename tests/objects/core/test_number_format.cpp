/*
 * Checks the conversions between script numbers, texts and boxed values. The central function is
 * convertNumber, which takes a source value and a target code and fills in a result; a table
 * drives it over many pairs, and separate tests cover reals, strings, null and unsupported
 * targets. The other tests call the direct conversions and the boxing helpers. Three rules recur:
 * reals are truncated toward zero, narrower integer targets keep the low bits, and reals beyond
 * the 64-bit range saturate.
 */
#include "objects/core/number_format.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "objects/core/rt_support.h"
#include "test_helpers.h"

namespace quarix {
namespace {

using test::boxed;
using test::boxedString;
using test::str;
using test::utf8;

class NumberFormatTest : public ::testing::Test {
protected:
  void SetUp() override { gcInit(); }
};

TEST_F(NumberFormatTest, NumberTexts) {
  // Rows hold boxed values, so the text must follow the type code and not just the bits. The
  // real32 row needs its seven digits: 0.1f widened to a double is about 0.10000000149, and more
  // digits would show that.
  struct Row {
    VAR* value;
    const char* text;
    const char* why;
  } rows[] = {
      {boxed<int8_t>(kTypeInt8, -1), "-1", "int8 sign-extended"},
      {boxed<uint8_t>(kTypeUint8, 255), "255", "uint8 zero-extended"},
      {boxed<uint8_t>(kTypeBool, 1), "1", "bool true"},
      {boxed<uint8_t>(kTypeBool, 0), "0", "bool false"},
      {boxed<float>(kTypeReal32, 0.1f), "0.1", "%.7g of the widened real32"},
      {boxed<double>(kTypeReal64, 1.0 / 3.0), "0.333333333333333", "%.15g"},
      {boxed<uint32_t>(kTypeColor, 0xFF0000FFu), "4278190335", "color as %u"},
      {boxed<uint64_t>(kTypeUint64, UINT64_MAX), "18446744073709551615", "%I64u"},
      {boxed<int64_t>(kTypeDatetime, -5), "-5", "datetime as %I64d"},
  };
  for (const Row& row : rows) EXPECT_EQ(utf8(varToString(row.value)), row.text) << row.why;
}

TEST_F(NumberFormatTest, StaticConversionsToText) {
  EXPECT_EQ(utf8(int8ToString(-1)), "-1");
  EXPECT_EQ(utf8(uint8ToString(255)), "255");
  EXPECT_EQ(utf8(real32ToString(0.1f)), "0.1");
  EXPECT_EQ(utf8(real64ToString(1.0 / 3.0)), "0.333333333333333");
  // Lower case, with no prefix and no padding.
  EXPECT_EQ(utf8(toHex(255)), "ff");
  EXPECT_EQ(utf8(toHex(0)), "0");
  EXPECT_EQ(utf8(toHex(UINT64_MAX)), "ffffffffffffffff");
  EXPECT_EQ(utf8(typeofUint16(0)), "uint16");
  EXPECT_EQ(utf8(typeofVar(boxed<int32_t>(kTypeInt32, 1))), "variant-int32");
  EXPECT_EQ(utf8(typeofVar(nullptr)), "variant");
  // An empty C string becomes a null script string, not an empty object.
  EXPECT_EQ(cstrToString(""), nullptr);
}

TEST_F(NumberFormatTest, TextToNumbers) {
  // The text is read as a real and then truncated, so a fraction or an exponent is accepted:
  // "-2.5e1" is -25, where an integer parser would stop at -2.
  EXPECT_EQ(stringToInt32Native(str("3.9")), 3);
  EXPECT_EQ(stringToInt32Native(str("-2.5e1")), -25);
  EXPECT_EQ(stringToReal64(str("")), 0.0);
  EXPECT_EQ(stringToReal64(nullptr), 0.0);
  EXPECT_TRUE(stringToBool(str("0"))) << "a non-empty text is true";
  EXPECT_FALSE(stringToBool(nullptr));
  // 300 is 256 + 44, and only the low 8 bits are kept.
  EXPECT_EQ(stringToUint8(str("300")), 44) << "cut to the result's width";
  EXPECT_FLOAT_EQ(stringToReal32(str("2.5")), 2.5f);
  VAR* text = stringToVar(str("abc"));
  EXPECT_EQ(text->type, kTypeString);
  EXPECT_EQ(utf8(text->payload.string), "abc");
}

// convertNumber: source x target, one row each.
TEST_F(NumberFormatTest, ConvertNumberTable) {
  struct Row {
    VAR* source;
    TypeCode target;
    int64_t expected;  // the payload read at the target's width, sign-extended for signed targets
    const char* why;
  } rows[] = {
      {boxed<double>(kTypeReal64, -1.5), kTypeUint8, 255, "truncated to -1, low 8 bits"},
      {boxed<double>(kTypeReal64, -1.5), kTypeBool, 1, "non-zero real is true"},
      {boxed<double>(kTypeReal64, NAN), kTypeBool, 1, "NaN counts as true"},
      {boxed<double>(kTypeReal64, NAN), kTypeInt32, 0, "NaN converts to 0"},
      {boxed<double>(kTypeReal64, 1e300), kTypeInt64, INT64_MAX, "too large saturates"},
      {boxed<double>(kTypeReal64, -1e300), kTypeInt64, INT64_MIN, "too small saturates"},
      {boxed<double>(kTypeReal64, INFINITY), kTypeInt64, INT64_MAX, "infinity saturates"},
      {boxed<float>(kTypeReal32, 3.75f), kTypeInt16, 3, "real32 truncated"},
      {boxed<int8_t>(kTypeInt8, -2), kTypeInt16, -2, "int8 sign-extended"},
      {boxed<int8_t>(kTypeInt8, -2), kTypeUint32, 0xFFFFFFFE, "int8 sign-extended to 32 bits"},
      {boxed<uint8_t>(kTypeUint8, 200), kTypeInt32, 200, "uint8 zero-extended"},
      {boxed<int32_t>(kTypeInt32, -1), kTypeUint64, -1, "int32 sign-extended to 64"},
      {boxed<uint32_t>(kTypeUint32, 0xFFFFFFFF), kTypeInt64, 0xFFFFFFFF, "uint32 zero-extended"},
      {boxed<uint32_t>(kTypeColor, 0x11223344), kTypeUint32, 0x11223344, "color bits carried over"},
      {boxed<uint32_t>(kTypeUint32, 0x11223344), kTypeColor, 0x11223344, "and back"},
      {boxed<int64_t>(kTypeDatetime, -7), kTypeInt64, -7, "datetime keeps its 64 bits"},
      {boxed<int64_t>(kTypeInt64, 0x123456789), kTypeInt32, 0x23456789, "low 32 bits"},
      {boxed<int64_t>(kTypeInt64, 256), kTypeBool, 1, "tested at the source's width"},
      {boxedString("1234"), kTypeInt16, 1234, "text is parsed"},
      {boxedString("70000"), kTypeUint16, 70000 & 0xFFFF, "parsed, low 16 bits"},
      {boxedString(""), kTypeBool, 0, "empty text is false"},
      {boxed<const char*>(kTypeCstr, "12"), kTypeInt32, 0, "a cstr converts to 0"},
      {boxed<const char*>(kTypeCstr, "12"), kTypeBool, 0, "a cstr is false"},
  };
  // Each row starts with a zeroed result, so no payload bits are left over from the row before.
  for (const Row& row : rows) {
    VAR result{};
    result.type = row.target;
    convertNumber(&result, row.source, row.target);
    EXPECT_EQ(result.type, row.target) << row.why;
    int64_t value = 0;
    // Reads only as many bytes as the target has, signed for int8, int16 and int32 and unsigned
    // for the other narrow codes: -1 stored as uint8 therefore reads as 255. Eight-byte targets
    // are read as int64_t, which is why the uint64 row expects -1.
    switch (payloadWidth(row.target)) {
      case 1: value = row.target == kTypeInt8 ? readPayload<int8_t>(result) : readPayload<uint8_t>(result); break;
      case 2: value = row.target == kTypeInt16 ? readPayload<int16_t>(result) : readPayload<uint16_t>(result); break;
      case 4: value = row.target == kTypeInt32 ? readPayload<int32_t>(result) : readPayload<uint32_t>(result); break;
      default: value = readPayload<int64_t>(result); break;
    }
    EXPECT_EQ(value, row.expected) << row.why;
  }
}

TEST_F(NumberFormatTest, ConvertToRealsAndStrings) {
  VAR result{};
  convertNumber(&result, boxed<uint64_t>(kTypeUint64, UINT64_MAX), kTypeReal64);
  // Reading the source as signed would give -1 here. The expected literal is 2^64, the nearest
  // double to UINT64_MAX.
  EXPECT_DOUBLE_EQ(readPayload<double>(result), 18446744073709551615.0) << "unsigned read as unsigned";
  convertNumber(&result, boxed<double>(kTypeReal64, 0.1), kTypeReal32);
  // Exact equality is right: narrowing the double 0.1 gives the same float as the literal 0.1f.
  EXPECT_EQ(readPayload<float>(result), 0.1f);
  convertNumber(&result, boxedString("2.5e1"), kTypeReal64);
  EXPECT_EQ(readPayload<double>(result), 25.0);
  convertNumber(&result, boxed<int32_t>(kTypeInt32, -3), kTypeString);
  EXPECT_EQ(utf8(result.payload.string), "-3");
  convertNumber(&result, boxed<const char*>(kTypeCstr, "x"), kTypeString);
  EXPECT_EQ(result.payload.string, nullptr) << "a cstr gives a null string";
  convertNumber(&result, nullptr, kTypeInt32);
  // A null source still sets the result's type to the target and gives a zero payload, so callers
  // can read the result without checking the source.
  EXPECT_EQ(result.type, kTypeInt32);
  EXPECT_EQ(result.payload.integer, 0);
  // A target outside the convertible set: {target, 0}.
  convertNumber(&result, boxed<int32_t>(kTypeInt32, 5), kTypeVec3);
  EXPECT_EQ(result.type, kTypeVec3);
  EXPECT_EQ(result.payload.integer, 0);
}

TEST_F(NumberFormatTest, SameCodeCopiesStringsAndKeepsResultCode) {
  VAR* source = boxedString("abc");
  VAR result{};
  // Source and target have the same code here, and the result carries that code before the call.
  result.type = kTypeString;
  convertNumber(&result, source, kTypeString);
  // The result must own a separate string, or a later change to one value would show in the other.
  ASSERT_NE(result.payload.string, source->payload.string) << "a new copy";
  EXPECT_EQ(utf8(result.payload.string), "abc");
}

TEST_F(NumberFormatTest, VarsOutAndIn) {
  // -1.5 is truncated to -1, whose low 8 bits are 255. The bool conversion tests for non-zero
  // instead.
  EXPECT_EQ(varToUint8(boxed<double>(kTypeReal64, -1.5)), 255);
  EXPECT_TRUE(varToBool(boxed<double>(kTypeReal64, -1.5)));
  EXPECT_EQ(varToInt16(boxedString("-12")), -12);
  EXPECT_EQ(varToInt32(nullptr), 0);
  VAR* fromCstr = cstrToVar("hé");
  // The boxed value gets the string code, not the cstr code, so it converts like any other script
  // text. The accented letter takes two bytes in UTF-8 and must survive the round trip.
  EXPECT_EQ(fromCstr->type, kTypeString);
  EXPECT_EQ(utf8(fromCstr->payload.string), "hé");
  VAR* fromInt = int16ToVar(-4);
  EXPECT_EQ(fromInt->type, kTypeInt16);
  EXPECT_EQ(readPayload<int16_t>(*fromInt), -4);
}

TEST_F(NumberFormatTest, TruncationHelpersAreDefinedEverywhere) {
  // As a double this literal rounds up to 2^63, one more than INT64_MAX. A plain cast would be
  // undefined behaviour there, so the helper has to clamp.
  EXPECT_EQ(truncateRealToInt64(9223372036854775807.0), INT64_MAX);
  // This is 2^63 - 1024, the largest double below 2^63, so clamping must not begin any earlier.
  EXPECT_EQ(truncateRealToInt64(9223372036854774784.0), 9223372036854774784LL) << "below 2^63 is exact";
  EXPECT_EQ(truncateRealToInt32(-2.9), -2);
  // The 32-bit helper clamps to its own range and does not cut a 64-bit result down to its low
  // bits.
  EXPECT_EQ(truncateRealToInt32(1e20), INT32_MAX);
  EXPECT_EQ(truncateRealToInt32(NAN), 0);
}

}  // namespace
}  // namespace quarix
