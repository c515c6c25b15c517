// Syntax errors: how many a broken program counts, what the display hook
// receives, and the texts made from it.
#include "grammar_test_util.h"

#include <gtest/gtest.h>

#include <random>

namespace quarix::test {
namespace {

// Runs ScriptParser on broken source text and checks how many errors it counts and what it passes
// to the hooks. A table drives the counts, and one further test takes a single reported error
// apart field by field. The functions that turn an error into text are tested without a parser, on
// a RecognitionError filled in by hand. The last two tests feed very deep nesting and random
// bytes, where the main point is that parse returns at all.
struct ErrorCase {
  const char* source;
  // Exact total of lexer and parser errors together, so a row where both complain, such as `x = 1
  // # 2`, has 2.
  int errors;
  const char* why;
};

// A count of 1 also fixes recovery: in `x = 1 +` followed by `y = 2`, the second line must not add
// an error of its own.
const ErrorCase kErrorCases[] = {
    {"x = f(1\n", 1, "one missing ) is one error, not two"},
    {"PRINT (a\n", 1, "a missing ) inside parentheses"},
    {"x = NOT NOT a\n", 1, "NOT cannot begin a level-4 expression"},
    {"x = a == NOT b\n", 1, "NOT below the equality level"},
    {"x = {}\n", 1, "an empty set"},
    {"x = a.self\n", 1, "self only at the start of a path"},
    {"x = self\n", 1, "self alone is no operand"},
    {"x = a[]\n", 1, "an index needs an expression"},
    {"o.delete()\n", 1, "a keyword member takes no call"},
    {"x = a b\n", 1, "an identifier followed by what cannot follow an operand"},
    {"int (\n", 1, "a type keyword then ( at the statement start"},
    {"foo 5\n", 1, "an identifier then a literal"},
    {"x = int(y)\n", 1, "a type keyword takes no call"},
    {"PRINT\n", 1, "PRINT needs a list"},
    {"x = 1 IN 2 TWEEN 3\n", 1, "a literal is no tween method"},
    {"int[3] a\n", 1, "dimensions belong to the name"},
    {"METHOD f(a, b)\nEND\n", 1, "a declaration list cannot begin with an implied declaration"},
    {"PROPERTY INT speed 5\n", 1, "neither = nor a line end after the definitions"},
    {"SWITCH a\nEND\n", 1, "a SWITCH without parts"},
    {"#IF a\n#END #IF\n", 1, "#END takes IF, not #IF"},
    {"#IF a\n#ELSE x\n#END\n", 1, "#ELSE then neither IF nor a line end"},
    {"#DEFINE\n", 1, "#DEFINE needs a name"},
    {"IF a\nEND LOOP\n", 1, "END closing an IF with LOOP"},
    {"IF a\nELSE x\nEND\n", 1, "ELSE then neither IF nor a line end"},
    {"x = 1 +\ny = 2\n", 1, "an operator at the end of a line"},
    {"IF a\nx = 1\n", 1, "a block without END"},
    {"x = \"open\n", 2, "an unterminated string: the lexer's error, then the statement without its value"},
    {"x = 1\n/* open\n", 1, "an unterminated comment is the lexer's error, not the end of the program"},
    {"x = 1 # 2\n", 2, "a character no token begins with: the lexer's error, then the parser's"},
};

TEST(GrammarErrors, CountsOfBrokenPrograms) {
  for (const ErrorCase& c : kErrorCases) {
    RecordingHooks hooks;
    ScriptParser parser(hooks);
    parser.parse(c.source, "test");
    EXPECT_EQ(parser.errorCount(), c.errors) << c.why << "\nsource: " << escapedText(c.source);
    // Compared apart from errorCount, so an error that is counted but not shown, or shown twice,
    // fails here even when the total is right.
    EXPECT_EQ(static_cast<int>(hooks.errors.size()), c.errors) << "each counted error is shown once: " << c.why;
  }
}

TEST(GrammarErrors, TheDisplayHookGetsTheError) {
  RecordingHooks hooks;
  ScriptParser parser(hooks);
  parser.parse("x = 1\n  y = (2\n", "prog.q");
  // Stops the test before the next line indexes an empty list.
  ASSERT_EQ(hooks.errors.size(), 1u);
  const RecognitionError& error = hooks.errors[0];
  EXPECT_EQ(error.source, RecognitionError::Source::Parser);
  EXPECT_EQ(error.streamName, "prog.q");
  EXPECT_EQ(error.line, 2);
  // Counted from 0 on the second line: two blanks, y at 2, = at 4, ( at 6, the digit at 7, so the
  // line end is at 8.
  EXPECT_EQ(error.charPositionInLine, 8) << "the line end where ) was required";
  EXPECT_EQ(error.kind, 10);
  EXPECT_EQ(error.expectedToken, TOK_RPAREN);
  EXPECT_EQ(recognitionKindMessage(error), "ANTLR3_MISSING_TOKEN_EXCEPTION");
  EXPECT_EQ(recognitionPositionMessage(error), error.message + ", at offset 8");
}

TEST(GrammarErrors, MessageTexts) {
  // One error object is changed step by step through the whole test, so each check also depends on
  // the fields set before it.
  RecognitionError error;
  error.message = "msg";
  error.charPositionInLine = 4;
  EXPECT_EQ(recognitionPositionMessage(error), "msg, at offset 4");
  error.atEndOfInput = true;
  EXPECT_EQ(recognitionPositionMessage(error), "msg, at <EOF>");
  // atEndOfInput is still true here, so getting the offset instead of <EOF> shows that the flag
  // has no effect for a tree parser.
  error.source = RecognitionError::Source::TreeParser;
  EXPECT_EQ(recognitionPositionMessage(error), "msg, at offset 4") << "a tree parser reports node positions";
  // The source stays Lexer for the rest of the test; the kind names and the set listings below are
  // checked with that value.
  error.source = RecognitionError::Source::Lexer;
  EXPECT_EQ(recognitionPositionMessage(error), "") << "the lexer has no position message";

  struct KindCase {
    int kind;
    // Shown in the text just for kind 2, where TOK_RPAREN adds " expected TOK_RPAREN" and
    // kTokenEof adds nothing.
    int expected;
    const char* text;
  };
  const KindCase kinds[] = {
      {1, 0, "ANTLR3_RECOGNITION_EXCEPTION"},
      {2, TOK_RPAREN, "ANTLR3_MISMATCHED_TOKEN_EXCEPTION expected TOK_RPAREN"},
      {2, kTokenEof, "ANTLR3_MISMATCHED_TOKEN_EXCEPTION"},
      {3, 0, "ANTLR3_NO_VIABLE_ALT_EXCEPTION"},
      {4, 0, "ANTLR3_MISMATCHED_SET_EXCEPTION"},
      {5, 0, "ANTLR3_EARLY_EXIT_EXCEPTION"},
      {6, 0, "OTHER_EXCEPTION"},
      {8, 0, "OTHER_EXCEPTION"},
      {9, 0, "ANTLR3_UNWANTED_TOKEN_EXCEPTION"},
      {10, 0, "ANTLR3_MISSING_TOKEN_EXCEPTION"},
  };
  for (const KindCase& k : kinds) {
    error.kind = k.kind;
    error.expectedToken = k.expected;
    EXPECT_EQ(recognitionKindMessage(error), k.text) << "kind " << k.kind;
  }

  error.kind = 4;
  // Ten types go in and the listing ends after the eighth, TOK_ELSEIF, leaving out TOK_ELSE and
  // TOK_LOCAL.
  error.expectedSet = {TOK_CONSTANT, TOK_CONST, TOK_DEFINE, TOK_END, TOK_INCLUDE,
                       TOK_INCLUDE_ONCE, TOK_IF, TOK_ELSEIF, TOK_ELSE, TOK_LOCAL};
  EXPECT_EQ(expectedSetListing(error),
            " : unexpected input...\n  expected one of : TOK_CONSTANT, TOK_CONST, TOK_DEFINE, TOK_END, TOK_INCLUDE, "
            "TOK_INCLUDE_ONCE, TOK_IF, TOK_ELSEIF\n")
      << "at most eight names";
  error.expectedSet.clear();
  EXPECT_EQ(expectedSetListing(error),
            " : unexpected input...\n  expected one of : Didn't seem to be expecting anything here\n");
  // The set is as empty as in the check before, which still gave a listing for kind 4, so it is
  // the kind that makes this text empty.
  error.kind = 3;
  EXPECT_EQ(expectedSetListing(error), "");
}

TEST(GrammarErrors, DeepNestingIsAnErrorNotACrash) {
  // The brackets balance, as they do in calls and tweens, and each IF in blocks has its END. Depth
  // is therefore what these sources have wrong.
  const std::string parens = "x = " + std::string(100000, '(') + "1" + std::string(100000, ')') + "\n";
  std::string blocks;
  for (int i = 0; i < 3000; ++i) blocks += "IF a\n";
  for (int i = 0; i < 3000; ++i) blocks += "END\n";
  // The longest match pairs the signs, so the parser meets 50000 decrement tokens here, not 100000
  // unary minuses.
  const std::string minus = "x = " + std::string(100000, '-') + "1\n";
  std::string calls = "f(";
  for (int i = 0; i < 20000; ++i) calls += "f(";
  // One f( from the start and 20000 from the loop need 20001 closing parentheses.
  calls += std::string(20001, ')') + "\n";
  const std::string tweens = "x = 1 IN 2 TWEEN " + std::string(50000, '{') + "none" + std::string(50000, '}') + "\n";
  for (const std::string& source : {parens, blocks, minus, calls, tweens}) {
    RecordingHooks hooks;
    ScriptParser parser(hooks);
    parser.parse(source, "deep");
    EXPECT_GT(parser.errorCount(), 0);
  }
  // Ordinary nesting stays well inside the bound.
  const std::string fifty = "x = " + std::string(50, '(') + "1" + std::string(50, ')') + "\n";
  EXPECT_EQ(parseToText(fifty).errors, 0);
}

TEST(GrammarErrors, RandomBytesNeverCrash) {
  // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 random(12345);
  const std::string alphabet = "abIF END()[]{}=+-*/\\\"'`;#.,\n\r\t01x9_$<>!&|^~%:";
  for (int round = 0; round < 300; ++round) {
    std::string source;
    const int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) {
      // Even rounds draw from characters that scripts use and so get further into the grammar; odd
      // rounds use any byte value, zero included.
      source += round % 2 == 0 ? alphabet[random() % alphabet.size()] : static_cast<char>(random() % 256);
    }
    RecordingHooks hooks;
    ScriptParser parser(hooks);
    parser.parse(source, "random");
    // Random text may happen to be well formed, so zero errors is allowed; reaching this line is
    // the real test.
    EXPECT_GE(parser.errorCount(), 0);
  }
}

}  // namespace
}  // namespace quarix::test
