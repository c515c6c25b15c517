// Statements through the whole compiler: IF, LOOP, EXITLOOP, SWITCH, WITH,
// RETURN, unreachable code, the conditional sections, macros and the line
// hook. Programs report what they did through two recording natives and
// main's result; every module must verify.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/codegen_harness.h"

namespace quarix {
namespace {

// What the running program reported. These are globals because the natives are registered by plain
// function address and have no object to write to; runProgram clears them before each run.
std::vector<int32_t> notes;
std::vector<std::string> hookCalls;

void note(int32_t value) { notes.push_back(value); }
// Scales by ten before truncating, so one decimal survives in the integer list: 2.5 is recorded as
// 25.
void noteReal(double value) { notes.push_back(static_cast<int32_t>(value * 10)); }
// Records one hook call as file:line, for example test.q:5; a null file name becomes empty text.
void recordLine(const char* file, int32_t line) { hookCalls.push_back(std::string(file ? file : "") + ":" + std::to_string(line)); }

// Snapshot of one run. The vectors are copies, so a later runProgram, which clears the globals,
// leaves them intact.
struct ProgramResult {
  test::CodegenRun run;
  std::vector<int32_t> notes;
  std::vector<std::string> hookCalls;
};

ProgramResult runProgram(const std::string& source) {
  notes.clear();
  hookCalls.clear();
  test::CodegenOptions options;
  // Script names differ from the C++ ones: note_real calls noteReal, and the line hook reaches
  // recordLine under the name source. kEndOfCodes closes each parameter list.
  options.prepare = [](Types& types) {
    types.declareNative(nativeAddress(&note), "note", kTypeVoid, {kTypeInt32, kEndOfCodes});
    types.declareNative(nativeAddress(&noteReal), "note_real", kTypeVoid, {kTypeReal64, kEndOfCodes});
    types.declareNative(nativeAddress(&recordLine), "source", kTypeVoid, {kTypeCstr, kTypeInt32, kEndOfCodes});
  };
  // Braced initialisers are evaluated from left to right, so the program has finished before notes
  // and hookCalls are copied. Parenthesised arguments would not guarantee that order.
  ProgramResult result{test::compileAndRun(source, options), notes, hookCalls};
  return result;
}

// Ends each line with a newline, so an empty list gives empty text and a missing, extra or
// reordered line changes the result.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One program with what it must leave behind. An empty notes or diagnostics list is a demand too:
// none may appear.
struct Case {
  const char* why;
  const char* source;
  int32_t result;
  std::vector<int32_t> notes;
  std::vector<std::string> diagnostics;  // exact lines, in order
};

// Checks syntax, module and execution before the effects, since the later checks mean little
// without them. A failed ASSERT returns from this function alone, so the caller's loop still goes
// on to its next case.
void expectCase(const Case& c) {
  ProgramResult r = runProgram(c.source);
  SCOPED_TRACE(std::string(c.why) + "\n" + c.source);
  ASSERT_TRUE(r.run.syntaxErrors.empty()) << r.run.syntaxErrors.front();
  ASSERT_TRUE(r.run.verified) << r.run.verifierText << r.run.ir;
  ASSERT_TRUE(r.run.ran);
  EXPECT_EQ(r.run.result, c.result);
  EXPECT_EQ(r.notes, c.notes);
  EXPECT_EQ(joined(r.run.diagnostics), joined(c.diagnostics)) << r.run.log;
}

TEST(ControlFlow, IfChoosesOneBranch) {
  // Where both branches return, note(5) stands behind the IF without an unreachable warning,
  // unlike a statement directly after RETURN. The undefined name gives two warnings, one for the
  // name and one for the condition left without a value, and control goes on to RETURN 2.
  const Case cases[] = {
      {"ELSEIF arrives as a nested IF", "INT x = 2\nIF x == 1\nRETURN 10\nELSEIF x == 2\nRETURN 20\nELSE\nRETURN 30\nEND IF\n",
       20, {}, {}},
      {"ELSE when nothing holds", "INT x = 7\nIF x == 1\nnote(1)\nELSEIF x == 2\nnote(2)\nELSE\nnote(3)\nEND IF\nRETURN 0\n",
       0, {3}, {}},
      {"no ELSE falls through", "IF 0\nnote(1)\nEND IF\nnote(2)\n", 0, {2}, {}},
      {"both branches return: later statements still compile",
       "IF 1\nRETURN 1\nELSE\nRETURN 2\nEND IF\nnote(5)\nRETURN 3\n", 1, {}, {}},
      {"a condition without a value counts as false", "IF nosuch\nRETURN 1\nEND IF\nRETURN 2\n", 2, {},
       {"warning: test.q:1: 'nosuch' not defined.", "warning: test.q:1: condition has no value, assuming false."}},
  };
  for (const Case& c : cases) expectCase(c);
}

TEST(ControlFlow, LoopsTestBeforeOrAfterThePass) {
  // A leading condition keeps the loop going while it holds; a trailing one ends it when it holds.
  // With i at 5, LOOP i < 3 makes no pass, whereas END LOOP i >= 3 is tested after note(5) and i =
  // 6, so the result is 6. In the nested EXITLOOP case j reaches 3 on both outer passes, giving 0
  // * 10 + 3 = 3 and 1 * 10 + 3 = 13.
  const Case cases[] = {
      {"pre-condition tested before each pass", "INT i = 0\nLOOP i < 10\ni = i + 1\nEND LOOP\nRETURN i\n", 10, {}, {}},
      {"false pre-condition: no pass", "INT i = 5\nLOOP i < 3\nnote(i)\ni = i + 1\nEND LOOP\nRETURN i\n", 5, {}, {}},
      {"post-condition: at least one pass, ends when it holds",
       "INT i = 5\nLOOP\nnote(i)\ni = i + 1\nEND LOOP i >= 3\nRETURN i\n", 6, {5}, {}},
      {"post-condition loops while false", "INT i = 0\nLOOP\nnote(i)\ni = i + 1\nEND LOOP i >= 3\nRETURN i\n", 3,
       {0, 1, 2}, {}},
      {"EXITLOOP inside IF leaves the loop",
       "INT i = 0\nLOOP\ni = i + 1\nIF i == 4\nEXITLOOP\nEND IF\nnote(i)\nEND LOOP\nRETURN i\n", 4, {1, 2, 3}, {}},
      {"EXITLOOP leaves only the innermost loop",
       "INT i = 0\nINT j\nLOOP i < 2\nj = 0\nLOOP\nj = j + 1\nIF j == 3\nEXITLOOP\nEND IF\nEND LOOP\nnote(i * 10 + j)\ni = i + 1\n"
       "END LOOP\nRETURN i\n",
       2, {3, 13}, {}},
      {"nested loops ending in RETURN", "LOOP\nLOOP\nRETURN 7\nEND LOOP\nEND LOOP\n", 7, {}, {}},
      {"a body ending in EXITLOOP gets no back edge", "INT i\nLOOP\nnote(1)\nEXITLOOP\nEND LOOP i > 0\nRETURN 2\n", 2, {1}, {}},
      {"EXITLOOP outside every loop", "EXITLOOP\nRETURN 1\n", 1, {}, {"warning: test.q:1: not inside loop, ignoring."}},
      {"a post-condition without a value ends the loop after one pass",
       "INT i = 0\nLOOP\ni = i + 1\nnote(i)\nEND LOOP nosuch\nRETURN i\n", 1, {1},
       {"warning: test.q:5: 'nosuch' not defined.", "warning: test.q:5: condition has no value, ending the loop."}},
  };
  for (const Case& c : cases) expectCase(c);
}

TEST(ControlFlow, SwitchPicksTheFirstMatchingCase) {
  // The 2.5 row shows why the comparison must be done in reals: truncating the value to 2 would
  // pick CASE 2, but ELSE runs and note_real records 25. A case value given twice is accepted
  // without a diagnostic.
  const Case cases[] = {
      {"one switch instruction for integer cases",
       "INT x = 3\nSWITCH x\nCASE 1\nnote(1)\nCASE 2, 3\nnote(23)\nELSE\nnote(0)\nEND SWITCH\nRETURN 0\n", 0, {23}, {}},
      {"the first CASE naming a value wins", "SWITCH 1\nCASE 1\nnote(1)\nCASE 1\nnote(2)\nEND SWITCH\n", 0, {1}, {}},
      {"no ELSE and no match falls through", "SWITCH 9\nCASE 1\nnote(1)\nEND SWITCH\nnote(2)\n", 0, {2}, {}},
      {"ELSE when nothing matches", "SWITCH 9\nCASE 1\nnote(1)\nELSE\nnote(0)\nEND SWITCH\n", 0, {0}, {}},
      {"a real value against integer cases is compared as a real",
       "REAL64 r = 2.5\nSWITCH r\nCASE 2\nnote(2)\nCASE 3\nnote(3)\nELSE\nnote_real(r)\nEND SWITCH\n", 0, {25}, {}},
      {"a real value equal to an integer case", "REAL64 r = 3.0\nSWITCH r\nCASE 2\nnote(2)\nCASE 3\nnote(3)\nEND SWITCH\n", 0,
       {3}, {}},
      {"cases that return", "SWITCH 2\nCASE 1\nRETURN 10\nCASE 2\nRETURN 20\nEND SWITCH\nRETURN 0\n", 20, {}, {}},
      {"variable case values use the chain of tests",
       "INT a = 4\nINT b = 5\nSWITCH 5\nCASE a\nnote(4)\nCASE b\nnote(5)\nEND SWITCH\n", 0, {5}, {}},
  };
  for (const Case& c : cases) expectCase(c);
}

TEST(ControlFlow, WithBindsNamesForItsBlock) {
  // The last row binds a over an existing variable a: the block sees 1 and 9 is back after END
  // WITH, so the binding hides the variable rather than assigning to it.
  const Case cases[] = {
      {"each name its value", "WITH a, b = 1, 2\nnote(a)\nnote(b)\nEND WITH\n", 0, {1, 2}, {}},
      {"fewer values: the last one repeats", "WITH a, b, c = 4, 5\nnote(a)\nnote(b)\nnote(c)\nEND WITH\n", 0, {4, 5, 5}, {}},
      {"more values than names", "WITH a = 1, 2\nnote(a)\nEND WITH\n", 0, {1},
       {"warning: test.q:1: one or more values on RHS discarded."}},
      {"the names end with the block", "INT a = 9\nWITH a = 1\nnote(a)\nEND WITH\nnote(a)\n", 0, {1, 9}, {}},
  };
  for (const Case& c : cases) expectCase(c);
}

TEST(ControlFlow, ReturnAndUnreachableCode) {
  // An unreachable statement is dropped with a warning on its own program line. Values beyond the
  // first are ignored silently, and 2.75 loses its fraction on the way to main's integer result.
  const Case cases[] = {
      {"a statement after RETURN is not compiled", "RETURN 1\nnote(2)\n", 1, {}, {"warning: test.q:2: unreachable."}},
      {"RETURN without a value in main", "note(1)\nRETURN\n", 0, {1},
       {"warning: test.q:2: no return value, returning zero."}},
      {"further values are ignored", "RETURN 4, 5\n", 4, {}, {}},
      {"the value is converted to the result type", "RETURN 2.75\n", 2, {}, {}},
  };
  for (const Case& c : cases) expectCase(c);
}

TEST(ControlFlow, ReturnInMethods) {
  const Case cases[] = {
      {"a value in a method without a result", "METHOD f()\nRETURN 5\nEND\nf()\nRETURN 1\n", 1, {},
       {"warning: test.q:2: method has no return type, ignoring."}},
      {"no value in a method with a result", "METHOD g() RETURNS INT\nRETURN\nEND\nnote(g())\n", 0, {0},
       {"warning: test.q:2: no return value, returning zero."}},
      {"RETURN inside nested loops of a method", "METHOD h() RETURNS INT\nLOOP\nLOOP\nRETURN 8\nEND LOOP\nEND LOOP\nEND\nnote(h())\n",
       0, {8}, {}},  // nothing reaches the end: the loops are left only by RETURN
      {"a method whose end is reached after a loop", "METHOD k() RETURNS INT\nINT n = 0\nLOOP n < 2\nn += 1\nEND LOOP\nEND\nnote(k())\n",
       0, {0}, {"warning: test.q:6: no return at end of method."}},
  };
  for (const Case& c : cases) expectCase(c);
}

// String values made by a statement are temporaries: the block that names
// them (WITH) or tests them (SWITCH) keeps them alive to its end.
TEST(ControlFlow, BlockValuesOutliveTheirFirstStatement) {
  // Two statements read s. If the joined text were released at the end of the first PRINTLN, the
  // second could not print ab! from it.
  ProgramResult with = runProgram("STRING t = \"b\"\nWITH s = \"a\" + t\nPRINTLN s\nPRINTLN s + \"!\"\nEND WITH\n");
  ASSERT_TRUE(with.run.verified) << with.run.verifierText << with.run.ir;
  EXPECT_EQ(with.run.printed, "ab\nab!\n") << with.run.log;

  // In the second row the joined text is a temporary: the test against "one" fails first, and the
  // text must still be there for the test against "two".
  const Case cases[] = {
      {"string cases use the chain of equality tests",
       "STRING s = \"two\"\nSWITCH s\nCASE \"one\"\nnote(1)\nCASE \"two\", \"zwei\"\nnote(2)\nELSE\nnote(0)\nEND SWITCH\n", 0,
       {2}, {}},
      {"a made string value is tested by every case",
       "STRING s = \"t\"\nSWITCH s + \"wo\"\nCASE \"one\"\nnote(1)\nCASE \"two\"\nnote(2)\nEND SWITCH\n", 0, {2}, {}},
  };
  for (const Case& c : cases) expectCase(c);
}

TEST(ConditionalSections, OnlyTheChosenBranchCompiles) {
  // A list that is not chosen may hold errors: nosuch(3) gives no diagnostic there. When the
  // condition is no constant, a warning follows and neither list runs, not even #ELSE, so no note
  // is recorded and RETURN 5 is reached.
  const Case cases[] = {
      {"#IF 0 takes the #ELSE list", "#IF 0\nnote(1)\n#ELSE\nnote(2)\n#END\n", 0, {2}, {}},
      {"#IF 1 takes the first list", "#IF 1\nnote(1)\n#ELSE\nnote(2)\n#END\n", 0, {1}, {}},
      {"the branch not chosen may name nothing that exists", "#IF 1\nRETURN 1\n#ELSE\nRETURN nosuch(3)\n#END\n", 1, {},
       {}},
      {"#ELSEIF chains", "#IF 0\nnote(1)\n#ELSEIF 1\nnote(2)\n#ELSE\nnote(3)\n#END\n", 0, {2}, {}},
      {"a variable is no constant", "INT x = 1\n#IF x\nnote(1)\n#ELSE\nnote(2)\n#END\nRETURN 5\n", 5, {},
       {"warning: test.q:2: expected a constant value."}},
      {"declarations in the chosen branch belong to the enclosing scope", "#IF 1\nINT y = 6\n#END\nRETURN y\n", 6, {}, {}},
  };
  for (const Case& c : cases) expectCase(c);
}

TEST(Macros, DefineAndUndefine) {
  // Definitions of one name stack up. After two definitions and two #UNDEFINE lines X has none
  // left, and #IF X then counts as false without a warning, whereas a variable in that place is
  // reported.
  const Case cases[] = {
      {"#DEFINE without a value is the int32 1", "#DEFINE DEBUG\nRETURN DEBUG\n", 1, {}, {}},
      {"#DEFINE with a value", "#DEFINE LIMIT 42\nRETURN LIMIT\n", 42, {}, {}},
      {"names are case-insensitive", "#DEFINE Limit = 3\nRETURN LIMIT + limit\n", 6, {}, {}},
      {"#UNDEF hides only the newest", "#DEFINE X 1\n#DEFINE X 2\n#UNDEF X\nRETURN X\n", 1, {}, {}},
      {"#UNDEFINE too", "#DEFINE X 1\n#DEFINE X 2\n#UNDEFINE X\n#UNDEFINE X\n#IF X\nRETURN 1\n#END\nRETURN 2\n", 2, {}, {}},
      {"a macro steers #IF", "#DEFINE FEATURE 0\n#IF FEATURE\nnote(1)\n#ELSE\nnote(0)\n#END\n", 0, {0}, {}},
  };
  for (const Case& c : cases) expectCase(c);
}

TEST(LineHook, EveryStatementCallsItWithFileAndLine) {
  ProgramResult r = runProgram("INT x\nINT y\nINT z\n#LINE_NUMBERS\nIF 1\nx = 1\ny = 2\nEND IF\n#NO_LINE_NUMBERS\nz = 3\n");
  ASSERT_TRUE(r.run.verified) << r.run.verifierText << r.run.ir;
  ASSERT_TRUE(r.run.ran);
  // The IF, its statement list (imaginary: the position stays on the
  // condition's line), then each statement.
  EXPECT_EQ(r.hookCalls, (std::vector<std::string>{"test.q:5", "test.q:5", "test.q:6", "test.q:7", "test.q:9"}));
}

}  // namespace
}  // namespace quarix
