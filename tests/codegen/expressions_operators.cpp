// Expression operators and conversions: the common type of each operand
// pair, run-time and folded arithmetic, comparisons, logical operators,
// literal texts and the failures that leave an expression without a value.
#include <gtest/gtest.h>

#include <cstring>

#include "codegen/expressions_eval.h"

namespace quarix {
namespace {

using test::ExpressionGlobal;
using test::ExpressionRun;
using test::evaluate;
using test::realBits;
using test::real32Bits;

// Gives the two's complement bits, so -1 becomes 0xffffffffffffffff. Rows that use it for an int32
// global mask it to 32 bits to keep the cell to the type's width.
uint64_t bitsOf(int64_t v) { return static_cast<uint64_t>(v); }

// One row of the shared test. code is checked against the type before the conversion to readAs, so
// a row can show that a sum is uint32 and still read it as int64.
struct ValueRow {
  const char* expression;
  std::vector<ExpressionGlobal> globals;
  TypeCode code;     // the expression's type
  TypeCode readAs;   // converted to this for reading (int64, uint64, real64 or bool)
  uint64_t expected;
  const char* why;
};

// Carries no state; it lets the arithmetic, comparison and logical tables share one test body.
class ExpressionValue : public ::testing::TestWithParam<ValueRow> {};

TEST_P(ExpressionValue, ComputesTheTypeAndTheValue) {
  const ValueRow& row = GetParam();
  ExpressionRun run = evaluate(row.expression, row.globals, row.readAs);
  // The assertions follow the stages of evaluate(), so the first one to fail names the stage that
  // broke: parsing, emission, verification or the run.
  ASSERT_TRUE(run.parsed);
  ASSERT_TRUE(run.hasValue) << run.log;
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.code, row.code) << row.why;
  // A bool occupies just the low byte of the 8-byte cell, so the rest is masked off.
  if (row.readAs == kTypeBool) {
    EXPECT_EQ(run.bits & 0xff, row.expected) << row.why;
  } else if (row.readAs == kTypeReal64) {
    double expected = 0;
    std::memcpy(&expected, &row.expected, sizeof expected);
    EXPECT_DOUBLE_EQ(run.asReal(), expected) << row.why;
  } else {
    // Integers are read through a 64-bit type, which makes the whole cell part of the result. A
    // missing sign extension would show in the upper half.
    EXPECT_EQ(run.bits, row.expected) << row.why;
  }
}

// Operands are picked so that a different promotion gives a different number. 0xfd as int8 is -3,
// and -3 + 250 is 247; zero-extended it would be 253 + 250 = 503. For uint32 1 - 2 the int64
// result is -1, where uint32 arithmetic would give 4294967295. The literal 18446744073709551615 is
// the largest uint64, so adding 2 wraps to 1. Negating uint8 200 needs int16, as -200 does not fit
// int8.
const ValueRow kArithmetic[] = {
    {"1 + 2", {}, kTypeUint64, kTypeInt64, 3, "integer literals are uint64"},
    {"a - b", {{"a", kTypeUint32, 1}, {"b", kTypeUint32, 2}}, kTypeInt64, kTypeInt64, bitsOf(-1),
     "the right operand of '-' is made signed first, so uint32 - uint32 is int64"},
    {"a + b", {{"a", kTypeUint16, 7}, {"b", kTypeUint8, 9}}, kTypeUint32, kTypeInt64, 16, "small unsigned give uint32"},
    {"a + b", {{"a", kTypeInt8, 0xfd}, {"b", kTypeUint8, 250}}, kTypeInt32, kTypeInt64, 247,
     "int8 is sign-extended, uint8 zero-extended, into int32"},
    {"a + b", {{"a", kTypeInt32, 5}, {"b", kTypeInt64, bitsOf(-7)}}, kTypeInt64, kTypeInt64, bitsOf(-2),
     "int64 wins over int32"},
    {"a + b", {{"a", kTypeUint64, 0x100000000ull}, {"b", kTypeInt32, 1}}, kTypeInt64, kTypeUint64, 0x100000001ull,
     "uint64 with int32 keeps 64 bits, signed"},
    {"a * b", {{"a", kTypeUint64, 0x100000000ull}, {"b", kTypeUint16, 3}}, kTypeUint64, kTypeUint64, 0x300000000ull,
     "uint64 with a small unsigned keeps 64 bits"},
    {"a >> 1", {{"a", kTypeUint32, 2147483648u}}, kTypeUint64, kTypeUint64, 1073741824u,
     "unsigned values shift in zeros (the uint64 literal widens)"},
    {"a >> b", {{"a", kTypeUint32, 2147483648u}, {"b", kTypeUint8, 31}}, kTypeUint32, kTypeUint64, 1,
     "uint32 shifts logically"},
    {"a < 1", {{"a", kTypeInt32, 0xffffffffu}}, kTypeBool, kTypeBool, 1,
     "a negative int32 stays below an integer literal"},
    {"a >> 1", {{"a", kTypeInt32, 0xfffffff8u}}, kTypeInt64, kTypeInt64, bitsOf(-4), "signed values keep the sign"},
    {"a << 3", {{"a", kTypeInt32, 5}}, kTypeInt64, kTypeInt64, 40, "shift left"},
    {"a | b", {{"a", kTypeUint8, 1}, {"b", kTypeUint8, 2}}, kTypeUint8, kTypeInt64, 3, "one type stays itself"},
    {"a ^ b", {{"a", kTypeInt32, 6}, {"b", kTypeInt32, 3}}, kTypeInt32, kTypeInt64, 5, "exclusive or"},
    {"a & b", {{"a", kTypeInt32, 6}, {"b", kTypeInt32, 3}}, kTypeInt32, kTypeInt64, 2, "and"},
    {"-a", {{"a", kTypeUint8, 200}}, kTypeInt16, kTypeInt64, bitsOf(-200), "negating uint8 gives int16"},
    {"~a", {{"a", kTypeInt32, 0}}, kTypeInt32, kTypeInt64, bitsOf(-1), "complement keeps int32"},
    {"a / b", {{"a", kTypeUint32, 7}, {"b", kTypeUint32, 2}}, kTypeUint32, kTypeInt64, 3, "unsigned quotient"},
    {"a / b", {{"a", kTypeInt32, bitsOf(-7) & 0xffffffff}, {"b", kTypeInt32, 2}}, kTypeInt32, kTypeInt64, bitsOf(-3),
     "signed quotient rounds toward zero"},
    {"a % b", {{"a", kTypeInt32, bitsOf(-7) & 0xffffffff}, {"b", kTypeInt32, 2}}, kTypeInt32, kTypeInt64, bitsOf(-1),
     "signed remainder"},
    {"0x10 + 0b101", {}, kTypeUint64, kTypeInt64, 21, "hexadecimal and binary literals"},
    {"18446744073709551615 + 2", {}, kTypeUint64, kTypeUint64, 1, "a decimal literal of 64 bits wraps"},
    {"1.5 + 2", {}, kTypeReal64, kTypeReal64, realBits(3.5), "a real operand makes the sum real64"},
    {"a * 2", {{"a", kTypeReal32, real32Bits(1.25f)}}, kTypeReal64, kTypeReal64, realBits(2.5), "real32 widens"},
    {"a / b", {{"a", kTypeReal64, realBits(1.0)}, {"b", kTypeInt32, 4}}, kTypeReal64, kTypeReal64, realBits(0.25),
     "real division"},
    {"-a", {{"a", kTypeReal64, realBits(2.0)}}, kTypeReal64, kTypeReal64, realBits(-2.0), "real negation"},
};
// A row added to the table becomes a test case of its own without more code.
INSTANTIATE_TEST_SUITE_P(Arithmetic, ExpressionValue, ::testing::ValuesIn(kArithmetic));

// The signedness rows would flip under the other rule: 4000000000 read as int32 is negative and
// would be below 1, and -1 read as uint32 is 4294967295 and would not be. The real row uses 0.5,
// which both widths hold exactly, so equality does not hang on rounding.
const ValueRow kComparisons[] = {
    {"a < b", {{"a", kTypeUint32, 4000000000u}, {"b", kTypeUint32, 1}}, kTypeBool, kTypeBool, 0,
     "uint32 compares unsigned"},
    {"a < b", {{"a", kTypeInt32, 0xffffffffu}, {"b", kTypeUint8, 1}}, kTypeBool, kTypeBool, 1,
     "int32 with uint8 compares signed"},
    {"a == b", {{"a", kTypeReal64, realBits(0.5)}, {"b", kTypeReal32, real32Bits(0.5f)}}, kTypeBool, kTypeBool, 1,
     "reals compare as real64"},
    {"a >= b", {{"a", kTypeInt64, 3}, {"b", kTypeInt8, 3}}, kTypeBool, kTypeBool, 1, "greater or equal"},
    {"a != b", {{"a", kTypeInt16, 3}, {"b", kTypeInt8, 3}}, kTypeBool, kTypeBool, 0, "not equal"},
    {"'a' < 'b'", {}, kTypeBool, kTypeBool, 1, "literal texts compare by their bytes"},
    {"'b' < 'a'", {}, kTypeBool, kTypeBool, 0, "literal texts compare by their bytes, not their addresses"},
    {"'abc' == 'abc'", {}, kTypeBool, kTypeBool, 1, "equal literal texts"},
    {"'abc' >= 'abd'", {}, kTypeBool, kTypeBool, 0, "the first differing byte decides"},
};
INSTANTIATE_TEST_SUITE_P(Comparisons, ExpressionValue, ::testing::ValuesIn(kComparisons));

// Operands are reduced to true or false before they are combined. 2 && 5 is true although the
// bitwise 2 & 5 is 0, and 1 XOR 7 is false although the bitwise result is 6.
const ValueRow kLogical[] = {
    {"a AND b", {{"a", kTypeInt32, 2}, {"b", kTypeInt32, 0}}, kTypeBool, kTypeBool, 0, "and"},
    {"a && b", {{"a", kTypeInt32, 2}, {"b", kTypeInt32, 5}}, kTypeBool, kTypeBool, 1, "&& is AND"},
    {"a OR b", {{"a", kTypeInt32, 0}, {"b", kTypeUint8, 4}}, kTypeBool, kTypeBool, 1, "or"},
    {"a XOR b", {{"a", kTypeInt32, 1}, {"b", kTypeInt32, 7}}, kTypeBool, kTypeBool, 0, "both true"},
    {"!a", {{"a", kTypeInt32, 5}}, kTypeBool, kTypeBool, 0, "! of a non-zero int32"},
    {"NOT a", {{"a", kTypeInt32, 0}}, kTypeBool, kTypeBool, 1, "NOT of zero"},
};
INSTANTIATE_TEST_SUITE_P(Logical, ExpressionValue, ::testing::ValuesIn(kLogical));

// Integer division faults: the result is 0 and the run logs a warning.
TEST(IntegerDivision, ByZeroOrOverflowYieldsZeroAndLogs) {
  // There is no expected value in the row because every case must give 0.
  struct Row {
    const char* expression;
    std::vector<ExpressionGlobal> globals;
  };
  // Besides zero divisors, the rows divide the smallest signed value by -1. For int32 that is
  // -2147483648 / -1 = 2147483648, one more than the type can hold, and LLVM leaves both the
  // quotient and the remainder undefined there. The last two rows use a literal zero divisor,
  // first with both operands constant and then with one loaded at run time.
  const Row rows[] = {
      {"a / b", {{"a", kTypeInt32, 7}, {"b", kTypeInt32, 0}}},
      {"a % b", {{"a", kTypeInt32, 7}, {"b", kTypeInt32, 0}}},
      {"a / b", {{"a", kTypeUint64, 7}, {"b", kTypeUint64, 0}}},
      {"a / b", {{"a", kTypeInt32, 0x80000000u}, {"b", kTypeInt32, 0xffffffffu}}},
      {"a % b", {{"a", kTypeInt64, 0x8000000000000000ull}, {"b", kTypeInt64, bitsOf(-1)}}},
      {"7 / 0", {}},
      {"a / 0", {{"a", kTypeInt32, 9}}},
  };
  for (const Row& row : rows) {
    ExpressionRun run = evaluate(row.expression, row.globals, kTypeInt64);
    ASSERT_TRUE(run.verified) << row.expression << run.verifierText << run.ir;
    ASSERT_TRUE(run.ran) << row.expression;
    EXPECT_EQ(run.asInt(), 0) << row.expression;
    // Overflow is reported with the same text as a zero divisor, so one check serves all rows.
    EXPECT_TRUE(run.hasDiagnostic("integer division by zero")) << row.expression << "\n" << run.log;
  }
  // The counterpart: an ordinary division gives its quotient and logs nothing. The shorter search
  // text also catches a differently worded division message.
  ExpressionRun fine = evaluate("a / b", {{"a", kTypeInt32, 9}, {"b", kTypeInt32, 3}}, kTypeInt64);
  EXPECT_EQ(fine.asInt(), 3);
  EXPECT_FALSE(fine.hasDiagnostic("division")) << fine.log;
}

// The refusal depends on the operand types, not the values. The rows put a real on the left, the
// right or both sides, as a literal, a real64 global or a real32 global.
TEST(IllegalOperations, RealsRefuseLogicalBitwiseAndShiftOperators) {
  const char* expressions[] = {"1.5 AND 2", "a OR 1", "1.5 & 2", "a | 1", "a ^ 2", "a << 1", "a >> b", "2 >> 1.0"};
  for (const char* expression : expressions) {
    ExpressionRun run =
        evaluate(expression, {{"a", kTypeReal64, realBits(1.0)}, {"b", kTypeReal32, 0}}, kTypeNone);
    // The grammar accepts these expressions, so the missing value has to come from code
    // generation.
    ASSERT_TRUE(run.parsed) << expression;
    EXPECT_FALSE(run.hasValue) << expression;
    EXPECT_TRUE(run.hasDiagnostic("illegal operation.")) << expression << "\n" << run.log;
    EXPECT_TRUE(run.verified) << expression << run.verifierText;
  }
}

// An empty text marks a row whose result must not be a compile-time literal.
struct TextRow {
  const char* expression;
  const char* text;
  const char* why;
};

TEST(LiteralTexts, ConcatenationOfConstantsHappensAtCompileTime) {
  // The sum groups from the left: 1 + 2 + 'x' is (1 + 2) + 'x', which gives 3x and not 12x. The
  // global a is 1 but is loaded at run time, so joining it to a text cannot fold.
  const TextRow rows[] = {
      {"'abc' + 5", "abc5", "a number after a text"},
      {"2.5 + 'x'", "2.5x", "a real before a text"},
      {"'a' + 'b'", "ab", "two literals"},
      {"1 + 2 + 'x'", "3x", "the numbers fold first"},
      {"'n' + a", "", "a run-time operand is no literal"},
  };
  for (const TextRow& row : rows) {
    ExpressionRun run = evaluate(row.expression, {{"a", kTypeInt32, 1}}, kTypeNone);
    if (std::string(row.text).empty()) {
      // Accepts any outcome except a constant cstr: no value, a run-time value or another type.
      // The row says what must not happen and leaves open how a run-time concatenation is done.
      EXPECT_TRUE(!run.hasValue || !run.isConstant || run.code != kTypeCstr) << row.why;
      continue;
    }
    ASSERT_TRUE(run.hasValue) << row.expression << run.log;
    EXPECT_EQ(run.code, kTypeCstr) << row.why;
    EXPECT_TRUE(run.isConstant) << row.why;
    EXPECT_EQ(run.constantText, row.text) << row.why;
  }
}

// folded is compared with whether the converted value is a constant, so it covers the conversion
// as well as the expression before it.
struct ConversionRow {
  const char* expression;
  std::vector<ExpressionGlobal> globals;
  TypeCode target;
  uint64_t expected;
  bool folded;
  const char* why;
};

TEST(Conversions, FoldConstantsAndConvertRunTimeValues) {
  // 300 is 256 + 44, so its low byte is 44. -1.0 goes through signed -1, whose low 32 bits are
  // 4294967295. The int8 0xff reaches uint32 as 255, not 4294967295, because the unsigned target
  // zero-extends. -2.5 is cut to -2, which is 0xfffffffe in 32 bits. The int64 0x100000000 has its
  // low 32 bits clear, so a bool test that narrowed it first would give false.
  const ConversionRow rows[] = {
      {"300", {}, kTypeUint8, 44, true, "truncated"},
      {"-1.0", {}, kTypeUint32, 4294967295u, true, "a constant real reaches unsigned through the signed conversion"},
      {"2.7", {}, kTypeInt32, 2, true, "toward zero"},
      {"'12'", {}, kTypeInt32, 12, true, "a text literal read as a number"},
      {"'0'", {}, kTypeBool, 0, true, "the text 0 is false"},
      {"'7'", {}, kTypeBool, 1, true, "the text 7 is true"},
      {"' -3'", {}, kTypeBool, 1, true, "blanks and a sign before the digits"},
      {"0.5", {}, kTypeBool, 1, true, "a non-zero real is true"},
      {"'2.5'", {}, kTypeReal32, real32Bits(2.5f), true, "a text literal read as a real"},
      {"a", {{"a", kTypeInt8, 0xff}}, kTypeUint32, 0xffu, false, "unsigned targets zero-extend every integer"},
      {"a", {{"a", kTypeReal64, realBits(-2.5)}}, kTypeInt32, 0xfffffffeu, false, "run-time real to int32"},
      {"a", {{"a", kTypeUint32, 3000000000u}}, kTypeReal64, realBits(3e9), false, "unsigned to real"},
      {"a", {{"a", kTypeReal64, realBits(0.0)}}, kTypeBool, 0, false, "zero real is false"},
      {"a", {{"a", kTypeInt64, 0x100000000ull}}, kTypeBool, 1, false, "any set bit is true"},
  };
  for (const ConversionRow& row : rows) {
    ExpressionRun run = evaluate(row.expression, row.globals, row.target);
    ASSERT_TRUE(run.ran) << row.expression << run.log << run.verifierText;
    // Storing the converted value fills only as many bytes as its type has, so the comparison is
    // cut to that width: one byte for bool and uint8, four for the 32-bit types. Other targets,
    // such as real64, compare the whole cell.
    const uint64_t mask = row.target == kTypeBool || row.target == kTypeUint8 ? 0xff
                          : row.target == kTypeInt32 || row.target == kTypeUint32 || row.target == kTypeReal32
                              ? 0xffffffffu
                              : ~0ull;
    EXPECT_EQ(run.bits & mask, row.expected) << row.expression << ": " << row.why;
    EXPECT_EQ(run.convertedConstant, row.folded) << row.expression << ": " << row.why;
  }
}

// The inner conversion reports the problem and hands back its input, so the recorded type is still
// the literal's uint64. evaluate() then converts that value to int32 as usual, which is why the
// low 32 bits hold 5.
TEST(Conversions, ToTheUnknownTypeIsReportedAndKeepsTheValue) {
  test::ExpressionOptions options;
  options.emit = [](Types& types, void* node) { return types.convertValue(types.emitExpression(node), kTypeNone); };
  ExpressionRun run = evaluate("5", {}, kTypeInt32, options);
  EXPECT_TRUE(run.hasDiagnostic("casting to unknown type.")) << run.log;
  EXPECT_EQ(run.code, kTypeUint64);
  EXPECT_EQ(run.bits & 0xffffffffu, 5u);
}

// Natives that must never run: they only make the chain of conversions that
// once recursed (map to string through var and back) available.
void* neverCalled(void*) { return nullptr; }

TEST(Conversions, AMapHasNoTextAndNeedsACast) {
  // Static so that the hook needs no capture and the address given to the module stays valid.
  static uint64_t mapCell = 0;
  test::ExpressionOptions options;
  // Defining m after the parse is early enough, because names are looked up during emission. It is
  // defined here and not in the global list because its type code has to be requested from the
  // Types object.
  options.prepare = [](Types& types) {
    // Together the two natives form a loop, var to string and string to var. A search that chained
    // conversions freely could follow it without end, so getting an answer at all is part of the
    // test.
    types.declareNative(nativeAddress(&neverCalled), "to", kTypeString, {kTypeVar, kEndOfCodes});
    types.declareNative(nativeAddress(&neverCalled), "to", kTypeVar, {kTypeString, kEndOfCodes});
    types.defineModuleGlobal("m", types.mapTypeOf(kTypeInt32), &mapCell);
  };
  options.emit = [](Types& types, void* node) {
    TypedValue* converted = types.convertValue(types.emitExpression(node), kTypeString);
    // A null result is the refusal itself. It is returned to evaluate(), which then records no
    // value and stores nothing.
    EXPECT_EQ(converted, nullptr);
    return converted;
  };
  ExpressionRun run = evaluate("m", {}, kTypeNone, options);
  EXPECT_TRUE(run.hasDiagnostic("needs cast.")) << run.log;
  EXPECT_TRUE(run.verified) << run.verifierText;
}

}  // namespace
}  // namespace quarix
