// Variables, LOCAL and CONSTANT, assignments, increments and their errors.
#include <gtest/gtest.h>

#include "codegen/calls_fixture.h"

namespace quarix {
namespace {

using test::hasDiagnostic;
using test::notes;
using test::runNoted;

// A script and the values it must note, in order and separated by blanks.
struct ScriptCase {
  const char* name;
  const char* source;
  const char* expected;  // what the script noted
};

class NotedScript : public ::testing::TestWithParam<ScriptCase> {};

// Compares just the notes; diagnostics are not checked here, but the log is printed when the notes
// differ.
TEST_P(NotedScript, NotesTheExpectedValues) {
  const ScriptCase& c = GetParam();
  test::CodegenRun run = runNoted(c.source);
  ASSERT_TRUE(run.syntaxErrors.empty()) << test::joined(run.syntaxErrors);
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(notes(), c.expected) << run.log;
}

// The compound operators run on one variable, so each note builds on the one before: 10 + 5 = 15,
// 15 - 3 = 12, 12 * 2 = 24, 24 / 4 = 6, 6 & 4 = 4 and 4 | 3 = 7. In the loop case t is zeroed once
// and keeps its sum between passes: 1, then 1 + 2 = 3, then 3 + 3 = 6. 4000000000 does not fit a
// signed 32-bit integer, so halving it correctly needs unsigned division.
const ScriptCase kValueCases[] = {
    {"LocalListRepeatsTheLastValue", "LOCAL INT a, b = 5\nnote(a)\nnote(b)\n", "5 5"},
    {"LocalWithoutValueIsZero", "LOCAL INT a\nnote(a)\n", "0"},
    {"LocalSeesItsOwnNewName", "LOCAL INT a = a + 1\nnote(a)\n", "1"},
    {"SwapReadsBothValuesFirst", "LOCAL INT x = 1\nLOCAL INT y = 2\nx, y = y, x\nnote(x)\nnote(y)\n", "2 1"},
    {"CompoundOperators", "LOCAL INT x = 10\nx += 5\nnote(x)\nx -= 3\nnote(x)\nx *= 2\nnote(x)\nx /= 4\nnote(x)\n"
                          "x &= 4\nnote(x)\nx |= 3\nnote(x)\n", "15 12 24 6 4 7"},
    {"UnsignedMinusEqualsGoesThroughSigned", "LOCAL UINT32 u = 10\nLOCAL UINT8 one = 1\nu -= one\nnoteu(u)\n", "u9"},
    {"RealDivisionIsFloating", "LOCAL REAL64 r = 5\nr /= 2\nnotef(r)\n", "2.5"},
    {"UnsignedDivisionIsUnsigned", "LOCAL UINT32 u = 4000000000\nu /= 2\nnoteu(u)\n", "u2000000000"},
    {"IntegerDivisionByZeroIsZero", "LOCAL INT x = 7\nLOCAL INT z\nx /= z\nnote(x)\n", "0"},
    {"IncrementsAndDecrements", "LOCAL INT n = 1\n++n\nn++\nnote(n)\n--n\nnote(n)\nLOCAL REAL64 r = 1.5\n++r\nnotef(r)\n",
     "3 2 2.5"},
    {"ConstantsStandForTheirValue", "CONST INT k = 3\nnote(k * 2)\nCONST INT zero\nnote(zero)\n", "6 0"},
    {"GlobalsKeepValuesAcrossFunctions",
     "INT g = 4\nMETHOD bump()\ng += 1\nEND\nbump()\nbump()\nnote(g)\n", "6"},
    {"ParameterWrittenByValueStaysLocal",
     "INT outer = 5\nMETHOD f(INT n) RETURNS INT\n++n\nn += 10\nRETURN n\nEND\nnote(f(outer))\nnote(outer)\n", "16 5"},
    {"LocalInLoopStartsAtZeroOnceAndTakesItsValueEachPass",
     "METHOD f()\nLOCAL INT i\nLOOP\ni += 1\nLOCAL INT t\nt += i\nnote(t)\nIF i == 3\nEXITLOOP\nEND IF\nEND LOOP\nEND\nf()\n",
     "1 3 6"},
};

// The case's name becomes part of the test's name, so it must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variables, NotedScript, ::testing::ValuesIn(kValueCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct DiagnosticCase {
  const char* name;
  const char* source;
  const char* diagnostic;
  const char* expected;  // what the script noted despite the error
};

class DiagnosedScript : public ::testing::TestWithParam<DiagnosticCase> {};

// An error in a statement must leave a module that still passes the verifier and runs. The notes
// show what the faulty statement left behind and that the code after it was reached.
TEST_P(DiagnosedScript, ReportsAndGoesOn) {
  const DiagnosticCase& c = GetParam();
  test::CodegenRun run = runNoted(c.source);
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  EXPECT_TRUE(hasDiagnostic(run, c.diagnostic)) << run.log;
  EXPECT_EQ(notes(), c.expected) << run.log;
}

const DiagnosticCase kDiagnosticCases[] = {
    {"LocalDiscardsExtraValues", "LOCAL INT a, b = 1, 2, 3\nnote(a)\nnote(b)\n",
     "test.q:1: one or more values on RHS discarded.", "1 2"},
    {"AssignmentDiscardsExtraValues", "LOCAL INT a\na = 1, 2\nnote(a)\n", "one or more values on RHS discarded.", "1"},
    {"ConstantRedefinitionKeepsTheFirst", "CONST INT a = 3\nCONST INT a = 4\nnote(a)\n",
     "test.q:2: constant 'a' redefinition, ignored.", "3"},
    {"ConstantNeedsAConstant", "LOCAL INT x = 2\nCONST INT b = x\nnote(1)\n", "non constant value on RHS.", "1"},
    {"IncrementOfAConstant", "CONST INT k = 1\n++k\nnote(k)\n", "invalid value for increment.", "1"},
    {"DecrementOfAMethodName", "METHOD f()\nEND\nf--\nnote(2)\n", "invalid value for decrement.", "2"},
    {"RaiseWithoutReceiver", "RAISE go(1)\nnote(3)\n", "can only raise object methods.", "3"},
    {"MissingReturn", "METHOD f() RETURNS INT\nEND\nnote(f())\n", "test.q:2: no return at end of method.", "0"},
};

INSTANTIATE_TEST_SUITE_P(Variables, DiagnosedScript, ::testing::ValuesIn(kDiagnosticCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Variables, LocalsAreSlotsAtTheTopOfTheEntryBlockAndGlobalsAreModuleGlobals) {
  // Optimizing is switched off because an optimizer may turn stack slots into registers and drop
  // unused values, and with them the names that the checks look for.
  test::CodegenRun run = runNoted("STRING top\nMETHOD f(INT used, INT spare)\nnote(used)\nSTRING inner\nEND\nf(1, 2)\n",
                                  [](Types& types) { types.optimize = false; });
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  // A STRING global is a pointer that starts as null.
  EXPECT_NE(run.ir.find("@top = global ptr null"), std::string::npos) << run.ir;
  EXPECT_NE(run.ir.find("%inner = alloca ptr"), std::string::npos) << run.ir;
  // The parameter that the method does not read is marked by its name in the module's text.
  EXPECT_NE(run.ir.find("spare_unused"), std::string::npos) << run.ir;
  // Stack slots are never registered with the collector.
  EXPECT_EQ(run.ir.find("call void @gcroot"), std::string::npos) << run.ir;
  EXPECT_EQ(notes(), "1");
}

}  // namespace
}  // namespace quarix
