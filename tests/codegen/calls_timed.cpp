// Timed assignments: the exact arguments that reach the tween natives.
#include <gtest/gtest.h>

#include "codegen/calls_fixture.h"

namespace quarix {
namespace {

// One call of a tween native as the script made it. The recorders append these in call order,
// which the expected texts rely on.
struct Move {
  int32_t kind;  // -1: a curve function, which takes no kind
  const void* target;
  int32_t value;
  // In ticks: the fixed clock value of 1000, plus the durations of the elements that go before it
  // in a set.
  uint32_t start;
  uint32_t duration;
};

// The recorders are plain functions called from compiled code and have no object to keep state in,
// so the list is shared and outlives a test. bindRecorders empties it before each script.
std::vector<Move>& moves() {
  static std::vector<Move> recorded;
  return recorded;
}

// Keeps the target's address and does not write through it, so the script's variable is left as it
// was.
void recordIn(int32_t kind, int32_t* target, int32_t value, uint32_t start, uint32_t duration) {
  moves().push_back({kind, target, value, start, duration});
}
void recordCurve(int32_t* target, int32_t value, uint32_t start, uint32_t duration) {
  moves().push_back({-1, target, value, start, duration});
}
// A clock that stands still makes the expected start times exact.
uint32_t fixedTicks() { return 1000; }

// Binds the int32 "in" and "ticks" to the recorders (they stay the only
// overloads, so the choice is the one the runtime library's declarations get).
void bindRecorders(Types& types) {
  moves().clear();
  const TypeCode pointer = types.pointerTypeOfCode(kTypeInt32);
  // If the function is already declared, its symbol is pointed at the recorder instead of adding a
  // second overload with the same parameters, which would tie with the first. Otherwise it is
  // declared here.
  if (TypedValue* in = types.resolveFunction("in", false, kTypeVoid, {kTypeInt32, pointer, kTypeInt32, kTypeUint32, kTypeUint32}, false)) {
    types.defineAbsoluteSymbol(types.typeDescriptor(in->code)->mangledName, nativeAddress(&recordIn));
  } else {
    types.declareNative(nativeAddress(&recordIn), "in", kTypeVoid,
                        {kTypeInt32, pointer, kTypeInt32, kTypeUint32, kTypeUint32, kEndOfCodes});
  }
  if (TypedValue* ticks = types.resolveFunction("ticks", false, kTypeUint32, {}, false)) {
    types.defineAbsoluteSymbol(types.typeDescriptor(ticks->code)->mangledName, nativeAddress(&fixedTicks));
  } else {
    types.declareNative(nativeAddress(&fixedTicks), "ticks", kTypeUint32, {kEndOfCodes});
  }
  // A curve of the script's own has the same parameters as "in" but without the leading kind.
  types.declareNative(nativeAddress(&recordCurve), "my_curve", kTypeVoid,
                      {pointer, kTypeInt32, kTypeUint32, kTypeUint32, kEndOfCodes});
}

struct TimedCase {
  const char* name;
  const char* statement;
  const char* expected;  // "kind target value start duration" per move
};

class TimedAssignment : public ::testing::TestWithParam<TimedCase> {};

TEST_P(TimedAssignment, PassesKindAddressValueStartAndDuration) {
  const TimedCase& c = GetParam();
  std::string text;
  test::CodegenOptions options;
  options.prepare = bindRecorders;
  options.inspect = [&](Types& types) {
    // The addresses of the globals are looked up after main has run and while the Types is alive,
    // then compared with the recorded targets. A move to any other address shows as "?" in the
    // text.
    const void* x = types.lookupSymbol("x");
    const void* y = types.lookupSymbol("y");
    for (const Move& move : moves()) {
      const char* target = move.target == x ? "x" : move.target == y ? "y" : "?";
      text += (text.empty() ? "" : ", ") + std::to_string(move.kind) + " " + target + " " + std::to_string(move.value) +
              " " + std::to_string(move.start) + " " + std::to_string(move.duration);
    }
  };
  // The two declarations take the first two lines, and x and y start at zero.
  test::CodegenRun run = test::compileAndRun(std::string("INT x\nINT y\n") + c.statement + "\n", options);
  ASSERT_TRUE(run.syntaxErrors.empty()) << test::joined(run.syntaxErrors);
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  ASSERT_TRUE(run.ran);
  EXPECT_TRUE(run.diagnostics.empty()) << run.log;
  EXPECT_EQ(text, c.expected);
}

// Separate targets start together at 1000, whatever their durations. The elements of a set follow
// one another: with durations of 100 the starts are 1000, 1100 and 1200. A set with fewer
// durations or curves than values goes on with the last one given, so {4, 5} IN {50} starts at
// 1000 and 1050, both lasting 50.
const TimedCase kTimedCases[] = {
    {"OneTarget", "x = 10 IN 500 TWEEN ease_out", "3 x 10 1000 500"},
    {"TargetsShareTheStart", "x, y = 1, 2 IN 100, 200 TWEEN linear, bounce_in", "1 x 1 1000 100, 14 y 2 1000 200"},
    {"SetElementsRunOneAfterAnother", "x = {1, 2, 3} IN {100, 100, 100} TWEEN {ease_in, ease_out}",
     "2 x 1 1000 100, 3 x 2 1100 100, 3 x 3 1200 100"},
    {"ElementsKeepTheDurationBefore", "x = {4, 5} IN {50} TWEEN back_both", "13 x 4 1000 50, 13 x 5 1050 50"},
    {"NoneIsKindZero", "x = 7 IN 10 TWEEN none", "0 x 7 1000 10"},
    {"WithoutTweenIsKindZero", "x = 7 IN 10", "0 x 7 1000 10"},
    {"CurveFunctionTakesNoKind", "x = 8 IN 20 TWEEN my_curve", "-1 x 8 1000 20"},
    {"CompoundOperatorMovesToTheValue", "x += 5 IN 100 TWEEN uniform", "1 x 5 1000 100"},
    {"ComputedDurationsAddUp", "y = 30\nx = {1, 2} IN {y, y}", "0 x 1 1000 30, 0 x 2 1030 30"},
    {"EveryProducesNoCode", "x = 1 EVERY 100", ""},
};

INSTANTIATE_TEST_SUITE_P(Timed, TimedAssignment, ::testing::ValuesIn(kTimedCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The surplus value is dropped with a report, but the move to 1 still happens. The second
// statement finds no "in", because its target is a STRING and the bound function takes a pointer
// to INT32. One recorded move in total shows that the failed statement called nothing.
TEST(Timed, ExtraValuesAndTargetsWithoutAnInAreReported) {
  test::CodegenOptions options;
  options.prepare = bindRecorders;
  test::CodegenRun run = test::compileAndRun("INT x\nSTRING s\nx = 1, 2 IN 10\ns = \"a\" IN 10 TWEEN uniform\n", options);
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  EXPECT_TRUE(test::hasDiagnostic(run, "test.q:3: one or more values on RHS discarded.")) << run.log;
  EXPECT_TRUE(test::hasDiagnostic(run, "test.q:4: method 'in' not found.")) << run.log;
  ASSERT_EQ(moves().size(), 1u);
  EXPECT_EQ(moves()[0].value, 1);
}

}  // namespace
}  // namespace quarix
