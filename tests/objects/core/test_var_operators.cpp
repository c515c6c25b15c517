/*
 * Pins down how two boxed VAR values combine: the common type a pair works in, and what the
 * arithmetic, bitwise, shift, comparison, logical, unary and assignment operators make of it.
 * Operands are built with boxed and boxedString and handed over as raw pointers. Results are
 * mostly checked by type code as well as payload, because a payload is meaningful only when read
 * as the C++ type its code stands for. The common-type table comes first, and many expectations
 * further down follow from it. gcInit runs before each test body, so no box is made ahead of it.
 */
#include "objects/core/var_operators.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "test_helpers.h"

namespace quarix {
namespace {

using test::boxed;
using test::boxedString;
using test::utf8;

class VarOperatorsTest : public ::testing::Test {
protected:
  void SetUp() override { gcInit(); }
};

// The rows read as a precedence list: string, then reals, then the integer types. uint64 survives
// only when both sides are uint64; next to a narrower type the pair drops to 32 bits, signed or
// unsigned after the narrower one, so the common type can be smaller than an operand. Bool counts
// as unsigned here.
TEST_F(VarOperatorsTest, CommonTypeRows) {
  struct Row {
    TypeCode a, b, expected;
    const char* why;
  } rows[] = {
      {kTypeString, kTypeInt32, kTypeString, "string wins"},
      {kTypeReal32, kTypeString, kTypeString, "string before real"},
      {kTypeAngle32, kTypeInt8, kTypeReal64, "angles are reals"},
      {kTypeReal32, kTypeUint64, kTypeReal64, "any real gives real64"},
      {kTypeColor, kTypeInt32, kTypeNone, "color is not a number type"},
      {kTypeDatetime, kTypeDatetime, kTypeNone, "neither is datetime"},
      {kTypeUint64, kTypeUint64, kTypeUint64, "both uint64"},
      {kTypeUint64, kTypeUint8, kTypeUint32, "uint64 with a narrower unsigned"},
      {kTypeUint64, kTypeInt8, kTypeInt32, "uint64 with a narrower signed"},
      {kTypeInt64, kTypeUint64, kTypeInt64, "either int64"},
      {kTypeBool, kTypeUint16, kTypeUint32, "unsigned family"},
      {kTypeInt16, kTypeUint16, kTypeInt32, "otherwise int32"},
  };
  for (const Row& row : rows) EXPECT_EQ(commonType(row.a, row.b), row.expected) << row.why;
}

// One arithmetic row: operands, the result's type and its payload as int64
// (or as a real for real64 results).
struct ArithmeticRow {
  // Taking the operator as a function pointer lets one loop drive every binary operator.
  VAR* (*op)(const VAR*, const VAR*);
  VAR* a;
  VAR* b;
  // Decides which expectation below is compared: real for kTypeReal64, integer for the other
  // types. The unused one is left at 0.
  TypeCode type;
  int64_t integer;
  double real;
  const char* why;
};

// The table is local to the test because its boxes must be created after SetUp has run gcInit.
// Narrowing happens before the operation: 0x1FFFFFFFF becomes 0xFFFFFFFF in uint32, and adding 1
// wraps to 0. Likewise 0x8000000000000010 in int32 is 16, and shifting right by 1 gives 8. A
// 32-bit shift count of 33 is masked to 33 & 31 = 1, so 1 becomes 2, while 64-bit shifts do not
// mask.
TEST_F(VarOperatorsTest, ArithmeticRows) {
  const ArithmeticRow rows[] = {
      {varAdd, boxed<uint64_t>(kTypeUint64, 0x1FFFFFFFFull), boxed<uint8_t>(kTypeUint8, 1), kTypeUint32, 0, 0,
       "uint64 + uint8 works in uint32: low 32 bits of the sum"},
      {varAdd, boxed<uint64_t>(kTypeUint64, 0x1FFFFFFFFull), boxed<uint64_t>(kTypeUint64, 1), kTypeUint64,
       0x200000000ll, 0, "uint64 + uint64"},
      {varSubtract, boxed<int32_t>(kTypeInt32, 2), boxed<int32_t>(kTypeInt32, 5), kTypeInt32, -3, 0, "int32 - larger"},
      {varSubtract, boxed<uint32_t>(kTypeUint32, 2), boxed<uint32_t>(kTypeUint32, 5), kTypeInt64, -3, 0,
       "uint32 - larger becomes int64"},
      {varMultiply, boxedString("12"), boxed<int32_t>(kTypeInt32, 3), kTypeReal64, 0, 36.0, "text times number"},
      {varDivide, boxed<int32_t>(kTypeInt32, -7), boxed<int32_t>(kTypeInt32, 2), kTypeInt32, -3, 0, "truncated"},
      {varRemainder, boxed<int32_t>(kTypeInt32, -7), boxed<int32_t>(kTypeInt32, 2), kTypeInt32, -1, 0,
       "sign of the dividend"},
      {varRemainder, boxed<double>(kTypeReal64, 7.5), boxed<int32_t>(kTypeInt32, 2), kTypeReal64, 0, 1.5, "fmod"},
      {varDivide, boxed<int32_t>(kTypeInt32, 7), boxed<int32_t>(kTypeInt32, 0), kTypeInt32, 0, 0,
       "division by zero gives 0"},
      {varRemainder, boxed<int64_t>(kTypeInt64, 7), boxed<int64_t>(kTypeInt64, 0), kTypeInt64, 0, 0,
       "remainder by zero gives 0"},
      {varDivide, boxed<int32_t>(kTypeInt32, INT32_MIN), boxed<int32_t>(kTypeInt32, -1), kTypeInt32, 0, 0,
       "INT_MIN / -1 gives 0"},
      {varRemainder, boxed<int64_t>(kTypeInt64, INT64_MIN), boxed<int64_t>(kTypeInt64, -1), kTypeInt64, 0, 0,
       "INT64_MIN % -1 gives 0"},
      {varAdd, boxed<int32_t>(kTypeInt32, INT32_MAX), boxed<int32_t>(kTypeInt32, 1), kTypeInt32, INT32_MIN, 0,
       "32-bit add wraps"},
      {varShiftRight, boxed<int64_t>(kTypeInt64, -8), boxed<int64_t>(kTypeInt64, 1), kTypeInt64, -4, 0,
       "arithmetic shift"},
      {varShiftRight, boxed<uint64_t>(kTypeUint64, 0x8000000000000000ull), boxed<uint64_t>(kTypeUint64, 1),
       kTypeUint64, 0x4000000000000000ll, 0, "logical shift of a uint64"},
      {varShiftRight, boxed<uint64_t>(kTypeUint64, 0x8000000000000010ull), boxed<int32_t>(kTypeInt32, 1), kTypeInt32,
       8, 0, "uint64 with an int32 count works in int32"},
      {varShiftLeft, boxed<int64_t>(kTypeInt64, 1), boxed<int64_t>(kTypeInt64, 40), kTypeInt64, 1ll << 40, 0,
       "bits move between the halves"},
      {varShiftLeft, boxed<int64_t>(kTypeInt64, 1), boxed<int64_t>(kTypeInt64, 64), kTypeInt64, 0, 0,
       "64 or more gives 0"},
      {varShiftRight, boxed<int64_t>(kTypeInt64, -2), boxed<int64_t>(kTypeInt64, 200), kTypeInt64, -1, 0,
       "arithmetic right by 64 or more fills the sign"},
      {varShiftLeft, boxed<int32_t>(kTypeInt32, 1), boxed<int32_t>(kTypeInt32, 33), kTypeInt32, 2, 0,
       "32-bit count is masked by 31"},
      {varBitAnd, boxed<double>(kTypeReal64, 6.5), boxed<int32_t>(kTypeInt32, 3), kTypeReal64, 0, 6.5,
       "no bitwise real: a's value"},
      {varBitXor, boxed<uint32_t>(kTypeUint32, 0xF0), boxed<uint32_t>(kTypeUint32, 0xFF), kTypeUint32, 0x0F, 0,
       "xor"},
      {varAdd, boxed<uint32_t>(kTypeColor, 5), boxed<int32_t>(kTypeInt32, 1), kTypeNone, 0, 0,
       "common type none gives a zero value"},
  };
  for (const ArithmeticRow& row : rows) {
    VAR* result = row.op(row.a, row.b);
    // Fatal on purpose: the checks below dereference the result.
    ASSERT_NE(result, nullptr) << row.why;
    EXPECT_EQ(result->type, row.type) << row.why;
    if (row.type == kTypeReal64) {
      EXPECT_DOUBLE_EQ(readPayload<double>(*result), row.real) << row.why;
    } else if (row.type == kTypeInt32) {
      EXPECT_EQ(readPayload<int32_t>(*result), row.integer) << row.why;
    } else if (row.type == kTypeUint32) {
      // The uint32 payload is widened to int64 for the comparison, so values above INT32_MAX keep
      // their sign.
      EXPECT_EQ(readPayload<uint32_t>(*result), row.integer) << row.why;
    } else {
      // Covers int64, uint64 and the none type. Reading a uint64 as int64 works because the
      // expected values stay below 2^63; the none row needs all eight payload bytes to be 0.
      EXPECT_EQ(readPayload<int64_t>(*result), row.integer) << row.why;
    }
  }
}

// Add is where a string operand means joining text: "12" + 3 is "123", whereas the multiply row
// above turns the same "12" into the real 12.
TEST_F(VarOperatorsTest, StringConcatenation) {
  VAR* sum = varAdd(boxedString("12"), boxed<int32_t>(kTypeInt32, 3));
  EXPECT_EQ(sum->type, kTypeString);
  EXPECT_EQ(utf8(sum->payload.string), "123");
}

// With one null operand the result is a copy of the other one. The copy must own its string as
// well as its box, or destroying the result would release text that b still uses.
TEST_F(VarOperatorsTest, NullOperandGivesAFreshBox) {
  VAR* b = boxedString("x");
  VAR* result = varAdd(nullptr, b);
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, b) << "never the operand's own box";
  EXPECT_NE(result->payload.string, b->payload.string);
  EXPECT_EQ(utf8(result->payload.string), "x");
  varDestroy(result);  // releasing the result leaves the operand intact
  EXPECT_EQ(utf8(b->payload.string), "x");
  EXPECT_EQ(varSubtract(nullptr, nullptr), nullptr);
}

// Null has its own answer for each operator, so one cannot be derived from another: varLt(null, 1)
// is true while varLe(null, 1) is false, although varLe(null, null) is true.
TEST_F(VarOperatorsTest, ComparisonRows) {
  VAR* one = boxed<int32_t>(kTypeInt32, 1);
  VAR* onePointFive = boxed<double>(kTypeReal64, 1.5);
  VAR* nan = boxed<double>(kTypeReal64, NAN);
  VAR* big = boxed<uint32_t>(kTypeUint32, 0xFFFFFFFF);
  VAR* small = boxed<uint32_t>(kTypeUint32, 1);
  EXPECT_TRUE(varGe(onePointFive, one)) << "compared as real64";
  EXPECT_FALSE(varLe(nullptr, one));
  EXPECT_TRUE(varLt(nullptr, one));
  EXPECT_FALSE(varLt(one, nullptr));
  EXPECT_TRUE(varLe(nullptr, nullptr));
  EXPECT_TRUE(varGt(one, nullptr));
  EXPECT_FALSE(varGt(nullptr, one));
  EXPECT_TRUE(varGe(one, nullptr));
  EXPECT_FALSE(varGe(nullptr, one));
  EXPECT_TRUE(varEq(nullptr, nullptr));
  EXPECT_TRUE(varNe(nullptr, one));
  // Read as int32, 0xFFFFFFFF would be -1 and the comparison would turn around.
  EXPECT_TRUE(varGt(big, small)) << "uint32 unsigned";
  EXPECT_FALSE(varEq(nan, nan));
  EXPECT_TRUE(varNe(nan, nan)) << "only ne is true with NaN";
  EXPECT_FALSE(varLt(nan, one));
  EXPECT_TRUE(varLt(boxedString(""), boxedString("a")));
  EXPECT_TRUE(varEq(boxedString("2"), boxed<int32_t>(kTypeInt32, 2))) << "number as text";
  // Two colors have no common type, so even equal payloads do not compare equal.
  EXPECT_FALSE(varEq(boxed<uint32_t>(kTypeColor, 1), boxed<uint32_t>(kTypeColor, 1))) << "none compares false";
}

TEST_F(VarOperatorsTest, LogicalAndUnary) {
  VAR* realOne = boxed<double>(kTypeReal64, 1.0);
  EXPECT_FALSE(varAnd(realOne, realOne)) << "reals are never true here";
  EXPECT_TRUE(varAnd(boxed<int32_t>(kTypeInt32, 2), boxed<uint8_t>(kTypeBool, 1)));
  // 1 << 40 has only zero bits in its low half, so a truth test that narrowed to 32 bits would
  // miss it.
  EXPECT_TRUE(varOr(boxed<int32_t>(kTypeInt32, 0), boxed<int64_t>(kTypeInt64, 1ll << 40)));
  EXPECT_TRUE(varXor(boxed<int32_t>(kTypeInt32, 0), boxed<int32_t>(kTypeInt32, 1)));
  // Works on truth values, not bits: 3 and 1 are both true, so the answer is false, though 3 ^ 1
  // is 2.
  EXPECT_FALSE(varXor(boxed<int32_t>(kTypeInt32, 3), boxed<int32_t>(kTypeInt32, 1)));
  EXPECT_FALSE(varAnd(nullptr, realOne));

  // A negated uint32 needs a wider signed type: -5 fits no uint32, and int64 holds the negative of
  // every uint32.
  VAR* negated = varNegate(boxed<uint32_t>(kTypeUint32, 5));
  EXPECT_EQ(negated->type, kTypeInt64);
  EXPECT_EQ(readPayload<int64_t>(*negated), -5);
  VAR* negatedMin = varNegate(boxed<int32_t>(kTypeInt32, INT32_MIN));
  EXPECT_EQ(readPayload<int32_t>(*negatedMin), INT32_MIN) << "two's complement wraps";
  EXPECT_EQ(readPayload<double>(*varNegate(boxedString("2.5"))), -2.5);
  EXPECT_EQ(varNegate(nullptr), nullptr);
  // The uint8 is widened to uint32 before its bits are flipped, which gives 32 set bits instead of
  // 0xFF.
  EXPECT_EQ(readPayload<uint32_t>(*varComplement(boxed<uint8_t>(kTypeUint8, 0))), 0xFFFFFFFFu);
  EXPECT_EQ(readPayload<uint64_t>(*varComplement(boxed<uint64_t>(kTypeUint64, 0))), UINT64_MAX);
  EXPECT_TRUE(varNot(boxed<int32_t>(kTypeInt32, 0)));
  EXPECT_TRUE(varNot(boxedString("")));
  // Zero is tested on the real itself; truncated to an integer, 0.5 would count as 0 and the
  // answer would be true.
  EXPECT_FALSE(varNot(boxed<double>(kTypeReal64, 0.5)));
  EXPECT_FALSE(varNot(nullptr));
  EXPECT_FALSE(varNot(boxed<uint32_t>(kTypeColor, 0))) << "none is false";
}

// The operators take the variable's address because they may give it a box, change its type or
// clear it. The steps build on each other: "ab", "ab1", 10, 10 - 15 = -5, -5 * -2 = 10, then 0
// after the division by zero.
TEST_F(VarOperatorsTest, Assignments) {
  VAR* variable = nullptr;
  varAssign(&variable, boxedString("ab"));
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(utf8(variable->payload.string), "ab");
  varAddAssign(&variable, boxed<int32_t>(kTypeInt32, 1));
  EXPECT_EQ(variable->type, kTypeString);
  EXPECT_EQ(utf8(variable->payload.string), "ab1");
  varAssign(&variable, boxed<int32_t>(kTypeInt32, 10));
  EXPECT_EQ(variable->type, kTypeInt32);
  varSubtractAssign(&variable, boxed<int32_t>(kTypeInt32, 15));
  EXPECT_EQ(readPayload<int32_t>(*variable), -5);
  varMultiplyAssign(&variable, boxed<int32_t>(kTypeInt32, -2));
  EXPECT_EQ(readPayload<int32_t>(*variable), 10);
  varDivideAssign(&variable, boxed<int32_t>(kTypeInt32, 0));
  EXPECT_EQ(readPayload<int32_t>(*variable), 0) << "compound division by zero gives 0";
  varDivideAssign(&variable, nullptr);
  EXPECT_EQ(variable->type, kTypeInt32) << "a null value changes nothing";
  VAR* fresh = nullptr;
  // The copy is the plain value, 4, not 0 - 4.
  varSubtractAssign(&fresh, boxed<int32_t>(kTypeInt32, 4));
  EXPECT_EQ(readPayload<int32_t>(*fresh), 4) << "a variable without a box takes a copy";
  // The number needs more than 32 bits, so a copy of only the low half of the payload would be
  // noticed.
  varAssign(&variable, boxed<int64_t>(kTypeDatetime, 123456789012));
  EXPECT_EQ(variable->type, kTypeDatetime);
  EXPECT_EQ(readPayload<int64_t>(*variable), 123456789012) << "datetime payloads are copied too";
  // Plain assignment of null clears the variable, unlike the compound division by null above,
  // which leaves it alone.
  varAssign(&variable, nullptr);
  EXPECT_EQ(variable, nullptr);
}

}  // namespace
}  // namespace quarix
