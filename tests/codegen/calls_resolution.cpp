// Conversion ranks, overload resolution and emitted calls.
#include <gtest/gtest.h>

#include <cstdarg>

#include "codegen/calls_fixture.h"
#include "types/types_fixture.h"

namespace quarix {
namespace {

using test::notes;
using test::runNoted;

// These tests put their questions to `types` directly, without compiling a script.
class ConversionRankTest : public test::BuiltinTypesTest {};

// A rank is the cost of turning one type into another: 0 for the same type, higher numbers for a
// worse fit and -1 where no conversion is allowed.
TEST_F(ConversionRankTest, FollowsTheRuleTable) {
  // rank_derived extends rank_base, while rank_other shares just the root object class with them.
  // That gives a pointer conversion upwards, one downwards and one between unrelated classes.
  TypeDescriptor* base = types.declareClass("rank_base", types.typeDescriptor(kClassObject));
  TypeDescriptor* derived = types.declareClass("rank_derived", base);
  TypeDescriptor* other = types.declareClass("rank_other", types.typeDescriptor(kClassObject));
  const TypeCode basePointer = types.pointerTypeOf(base);
  const TypeCode derivedPointer = types.pointerTypeOf(derived);
  const TypeCode otherPointer = types.pointerTypeOf(other);
  struct Case {
    TypeCode from;
    TypeCode to;
    int32_t rank;
  };
  // Direction matters. CSTR to STRING costs 1 but the way back is refused, and a derived pointer
  // becomes a base pointer at cost 2 but not the reverse. An object given where a pointer to its
  // class is wanted costs 3.
  const Case cases[] = {
      {kTypeInt32, kTypeInt32, 0},         {kTypeString, kTypeCstr, -1},       {kTypeCstr, kTypeString, 1},
      {kTypeVec3, kTypeInt32, 3},          {kTypeInt32, kTypeString, 3},       {kTypeBool, kTypeUint64, 1},
      {kTypeInt8, kTypeInt64, 1},          {kTypeReal32, kTypeInt32, 2},       {kTypeInt32, kTypeReal64, 2},
      {kTypeReal32, kTypeReal64, 1},       {kTypeInt32, basePointer, -1},      {derivedPointer, basePointer, 2},
      {basePointer, derivedPointer, -1},   {otherPointer, basePointer, -1},    {basePointer, basePointer, 0},
      {base->code, basePointer, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(types.conversionRank(c.from, c.to), c.rank) << c.from << " -> " << c.to;
  }
}

// The score of a signature is the sum of the ranks of its arguments and of its result, and -1 as
// soon as one part does not fit.
TEST_F(ConversionRankTest, MatchSignatureCountsArityResultAndVariadicCost) {
  TypeDescriptor* fixed = types.typeDescriptor(types.functorTypeOf("m", false, kTypeInt32, {kTypeInt32, kTypeReal64}, nullptr));
  TypeDescriptor* variadic = types.typeDescriptor(types.functorTypeOf("m", true, kTypeVoid, {kTypeReal64}, nullptr));
  EXPECT_EQ(types.matchSignature(fixed, false, Types::kAnyResult, {kTypeInt32, kTypeReal64}), 0);
  EXPECT_EQ(types.matchSignature(fixed, false, Types::kAnyResult, {kTypeInt32}), -1);
  // The INT32 result wanted as REAL64 costs 2 and the INT32 argument for the REAL64 parameter
  // another 2, which makes 4.
  EXPECT_EQ(types.matchSignature(fixed, false, kTypeReal64, {kTypeInt32, kTypeInt32}), 4);
  // A wish for any result but void adds no cost when the result is INT32; the 1 comes from
  // widening INT16 to INT32.
  EXPECT_EQ(types.matchSignature(fixed, false, Types::kAnyResultButVoid, {kTypeInt16, kTypeReal64}), 1);
  // The end marker is no argument type: the list is refused although its length of two matches.
  EXPECT_EQ(types.matchSignature(fixed, false, kTypeInt32, {kTypeInt32, kEndOfCodes}), -1);
  // A variadic signature fits just when the variadic flag is asked for, even if the arguments
  // match its declared parameters exactly.
  EXPECT_EQ(types.matchSignature(variadic, false, Types::kAnyResult, {kTypeReal64}), -1);
  EXPECT_EQ(types.matchSignature(variadic, true, Types::kAnyResultButVoid, {kTypeReal64}), -1);
  // Every extra argument is ranked against the last declared parameter.
  EXPECT_EQ(types.matchSignature(variadic, true, kTypeVoid, {kTypeReal64, kTypeInt32, kTypeReal32}), 1 + 2 + 1);
  EXPECT_EQ(types.matchSignature(variadic, true, kTypeVoid, {}), -1);
}

// Natives whose calls tell which overload was chosen.
void pickInt32(int32_t v) { test::Notes::get().lines.push_back("int32:" + std::to_string(v)); }
void pickUint32(uint32_t v) { test::Notes::get().lines.push_back("uint32:" + std::to_string(v)); }
void pickReal64(double v) { test::Notes::get().lines.push_back("real64:" + std::to_string(static_cast<int>(v))); }
// The count comes first and is not part of the signature that the test declares; the call has to
// supply it. The further values are read as double, so integers must have been converted before
// they are passed.
double largest(int32_t count, double first, ...) {
  std::va_list rest;
  va_start(rest, first);
  double best = first;
  // Starts at 1 because `first` is already one of the counted values.
  for (int32_t i = 1; i < count; ++i) best = std::max(best, va_arg(rest, double));
  va_end(rest);
  test::Notes::get().lines.push_back("count:" + std::to_string(count));
  return best;
}

// An answer that was given before must not outlive a new declaration. Asking twice first gives a
// remembered answer the chance to form; after the INT32 overload is declared, the same question
// must find it, as its rank of 0 beats the 2 of INT32 to REAL64.
TEST_F(ConversionRankTest, ResolutionIsAskedAgainOnceAFunctionIsDeclared) {
  const TypedValue* wide = types.declareNative(nativeAddress(&pickReal64), "pick_again", kTypeVoid,
                                               {kTypeReal64, kEndOfCodes});
  ASSERT_NE(wide, nullptr);
  for (int round = 0; round < 2; ++round) {
    const TypedValue* chosen = types.resolveFunction("pick_again", false, kTypeVoid, {kTypeInt32}, false);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->code, wide->code) << "round " << round;
  }
  const TypedValue* exact = types.declareNative(nativeAddress(&pickInt32), "pick_again", kTypeVoid,
                                                {kTypeInt32, kEndOfCodes});
  ASSERT_NE(exact, nullptr);
  const TypedValue* chosen = types.resolveFunction("pick_again", false, kTypeVoid, {kTypeInt32}, false);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->code, exact->code) << "the better fit declared later wins";
  EXPECT_EQ(types.resolveFunction("pick_again", false, kTypeVoid, {kTypeReal64}, false)->code, wide->code);
  const TypeCode objectPointer = types.pointerTypeOfCode(kClassObject);
  // Null is the answer both when no parameter type fits and when the number of arguments is wrong.
  EXPECT_EQ(types.resolveFunction("pick_again", false, kTypeVoid, {objectPointer}, false), nullptr);
  EXPECT_EQ(types.resolveFunction("pick_again", false, kTypeVoid, {kTypeInt32, kTypeInt32}, false), nullptr);
}

TEST(OverloadResolution, LowerRankWinsAndTiesGoToTheFirstDeclaredWithAReport) {
  test::CodegenRun rank = runNoted("pick(1)\npick(2.5)\n", [](Types& types) {
    // The REAL64 overload is declared first on purpose: if order decided, pick(1) would reach it.
    // The recorder cuts 2.5 to an int, hence "real64:2".
    types.declareNative(nativeAddress(&pickReal64), "pick", kTypeVoid, {kTypeReal64, kEndOfCodes});
    types.declareNative(nativeAddress(&pickInt32), "pick", kTypeVoid, {kTypeInt32, kEndOfCodes});
  });
  ASSERT_TRUE(rank.verified) << rank.verifierText;
  EXPECT_EQ(notes(), "int32:1 real64:2");
  EXPECT_TRUE(rank.diagnostics.empty()) << test::joined(rank.diagnostics);

  test::CodegenRun tie = runNoted("tie(7)\ntie(8)\n", [](Types& types) {
    // The literals fit UINT32 and INT32 equally well, so the order of these two declarations
    // decides the expected notes.
    types.declareNative(nativeAddress(&pickUint32), "tie", kTypeVoid, {kTypeUint32, kEndOfCodes});
    types.declareNative(nativeAddress(&pickInt32), "tie", kTypeVoid, {kTypeInt32, kEndOfCodes});
  });
  ASSERT_TRUE(tie.verified) << tie.verifierText;
  EXPECT_EQ(notes(), "uint32:7 uint32:8");
  // A tie is reported at every call, not only the first.
  EXPECT_TRUE(test::hasDiagnostic(tie, "test.q:1: method 'tie' is ambiguous, using the first method.")) << tie.log;
  EXPECT_TRUE(test::hasDiagnostic(tie, "test.q:2: method 'tie' is ambiguous, using the first method.")) << tie.log;
}

TEST(OverloadResolution, ScopedFunctionWinsATie) {
  // A script function named in the innermost scope beats an equal native.
  test::CodegenRun run = runNoted("METHOD tie(UINT8 v)\nnote(100 + v)\nEND\ntie(5)\ntie(6)\n", [](Types& types) {
    // The native is declared before the script is parsed, so by order of declaration alone it
    // would win the tie. The notes 105 and 106 are 100 + v from the script's method.
    types.declareNative(nativeAddress(&pickUint32), "tie", kTypeVoid, {kTypeUint32, kEndOfCodes});
  });
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  EXPECT_EQ(notes(), "105 106");
  EXPECT_FALSE(test::hasDiagnostic(run, "ambiguous")) << run.log;
}

TEST(OverloadResolution, VariadicCallPassesTheCountOfValuesGiven) {
  test::CodegenRun run = runNoted("notef(largest(1, 2, 3))\nnotef(largest(4.5))\n", [](Types& types) {
    // The marker after REAL64 makes the function variadic. Three values arrive as count 3 and a
    // single one as count 1; the count is noted before the result, because the native runs before
    // notef.
    types.declareNative(nativeAddress(&largest), "largest", kTypeReal64, {kTypeReal64, kVariadicMarker});
  });
  ASSERT_TRUE(run.verified) << run.verifierText;
  EXPECT_EQ(notes(), "count:3 3 count:1 4.5");
}

TEST(OverloadResolution, UnknownFunctionIsReportedWithItsPosition) {
  // The assignment fills the first line, so the reported position has to be that of the failing
  // call. The code after it is still compiled and run.
  test::CodegenRun run = runNoted("x = 1\nnosuch(1)\nnote(2)\n");
  ASSERT_TRUE(run.verified) << run.verifierText;
  EXPECT_TRUE(test::hasDiagnostic(run, "test.q:2: method 'nosuch' not found.")) << run.log;
  EXPECT_EQ(notes(), "2");
}

// The calls can stand above the definitions because the harness declares the queued methods before
// it emits the first statement. The number of arguments selects the overload: 4 * 2 = 8 and 4 * 3
// * 2 = 24.
TEST(OverloadResolution, CallsBeforeTheDefinitionAndAcrossArities) {
  test::CodegenRun run = runNoted(
      "note(twice(4))\nnote(twice(4, 3))\n"
      "METHOD twice(INT a) RETURNS INT\nRETURN a * 2\nEND\n"
      "METHOD twice(INT a, INT b) RETURNS INT\nRETURN a * b * 2\nEND\n");
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  EXPECT_EQ(notes(), "8 24");
}

}  // namespace
}  // namespace quarix
