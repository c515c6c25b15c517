// INCLUDE and INCLUDE_ONCE: the stream stack, stream names, line numbers,
// final line ends and the nesting bound.
#include "grammar_test_util.h"

#include <gtest/gtest.h>

namespace quarix::test {
namespace {

// "stream:line text" of every default-channel token but NL.
std::vector<std::string> placedTokens(RecordingHooks& hooks, const std::string& source) {
  std::vector<std::string> placed;
  for (const LexedToken& token : ScriptParser::lex(hooks, source, "main.q")) {
    // Blanks, comments and line ends drop out, but an include line stays, since it is one token
    // whose text holds its own line end.
    if (token.channel == kHiddenChannel || token.type == NL) continue;
    placed.push_back(token.streamName + ":" + std::to_string(token.line) + " " + token.text);
  }
  return placed;
}

TEST(GrammarIncludes, NestedFilesReturnToEachIncludingFileInTurn) {
  RecordingHooks hooks;
  hooks.files["a.q"] = "a1\ninclude \"b.q\" ; note\na2";  // last line without a line end
  hooks.files["b.q"] = "b1";
  const std::vector<std::string> expected = {
      "main.q:1 x",
      "main.q:2 INCLUDE \"a.q\"\n",
      "a.q:1 a1",
      "a.q:2 include \"b.q\" ; note\n",
      "b.q:1 b1",
      "a.q:3 a2",
      "main.q:3 y",
  };
  EXPECT_EQ(placedTokens(hooks, "x\nINCLUDE \"a.q\"\ny\n"), expected);
}

TEST(GrammarIncludes, AnIncludedLastLineDoesNotRunIntoTheIncludingLine) {
  RecordingHooks hooks;
  hooks.files["a.q"] = "x = 1";
  // The include token has already taken the line end of its own line, so the one that separates `x
  // = 1` from `y = 2` must come from the end of a.q.
  const ParsedText parsed = parseToText("INCLUDE \"a.q\"\ny = 2\n", &hooks);
  EXPECT_EQ(parsed.errors, 0);
  EXPECT_EQ(parsed.tree, "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1)) (TOK_ASSIGN (TOK_VARS y) (TOK_EXPRS 2)))");
}

TEST(GrammarIncludes, AnIncludeOnTheLastLineWithoutLineEnd) {
  RecordingHooks hooks;
  hooks.files["a.q"] = "x = 1\n";
  const ParsedText parsed = parseToText("y = 2\nINCLUDE \"a.q\"", &hooks);
  EXPECT_EQ(parsed.errors, 0);
  EXPECT_EQ(parsed.tree, "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS y) (TOK_EXPRS 2)) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1)))");
}

TEST(GrammarIncludes, HooksGetTheLiteralAsWritten) {
  RecordingHooks hooks;
  hooks.files["a.q"] = "x = 1\n";
  // A plain INCLUDE does not mark the file as read for INCLUDE_ONCE, so a.q is read twice. The
  // hook is still asked for all five lines, and the missing gone.q adds no error.
  const ParsedText parsed = parseToText(
      "INCLUDE \"a.q\"\ninclude_once 'a.q' /* c */\nINCLUDE_ONCE `a.q`\nINCLUDE_ONCE \"a.q\"\nINCLUDE \"gone.q\"\n",
      &hooks);
  EXPECT_EQ(parsed.errors, 0);
  const std::vector<std::string> expected = {"include \"a.q\"", "include_once 'a.q'", "include_once `a.q`",
                                             "include_once \"a.q\"", "include \"gone.q\""};
  EXPECT_EQ(hooks.calls, expected);
  // INCLUDE, then the first INCLUDE_ONCE: read twice; the later ones are refused.
  EXPECT_EQ(parsed.tree,
            "(TOK_STATEMENTS (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1)) (TOK_ASSIGN (TOK_VARS x) (TOK_EXPRS 1)))");
}

TEST(GrammarIncludes, AFileThatIncludesItselfStopsAtTheNestingBound) {
  RecordingHooks hooks;
  // Each reading adds one statement and then asks for the file again. The include past the bound
  // is refused before the hook is called, which is why calls and statements both equal
  // kMaxIncludeDepth while one error is counted.
  hooks.files["self.q"] = "n = 1\nINCLUDE \"self.q\"\n";
  ScriptParser parser(hooks);
  SyntaxNode root = parser.parse("INCLUDE \"self.q\"\n", "main.q");
  EXPECT_EQ(parser.errorCount(), 1) << "the refused include is one error";
  EXPECT_EQ(hooks.calls.size(), static_cast<size_t>(kMaxIncludeDepth));
  EXPECT_EQ(nodeChildCount(root), kMaxIncludeDepth) << "one statement per file that was read";
}

TEST(GrammarIncludes, ErrorsInAnIncludedFileNameItsStream) {
  RecordingHooks hooks;
  hooks.files["bad.q"] = "\n\nx = (1\n";
  ScriptParser parser(hooks);
  parser.parse("INCLUDE \"bad.q\"\n", "main.q");
  ASSERT_EQ(parser.errorCount(), 1);
  ASSERT_EQ(hooks.errors.size(), 1u);
  EXPECT_EQ(hooks.errors[0].streamName, "bad.q");
  EXPECT_EQ(hooks.errors[0].line, 3);
}

}  // namespace
}  // namespace quarix::test
