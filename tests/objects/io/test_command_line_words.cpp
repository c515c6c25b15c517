// Command lines taken apart by the rules scripts written for the engine's
// first system rely on.
#include <gtest/gtest.h>

#include "objects/io/command_line_words.h"

namespace quarix {
namespace {

struct Row {
  const char16_t* line;
  std::vector<std::u16string> words;
};

// Backslashes are special only in front of a quote: there a pair gives one backslash, and an odd
// one left over makes the quote literal. So a\\"b c" becomes a\b c, while a\\b keeps both. A
// doubled quote inside quotes gives one quote.
TEST(CommandLineWords, FollowsTheQuotingRules) {
  const Row rows[] = {
      {u"prog a b", {u"prog", u"a", u"b"}},
      {u"  prog \t a  ", {u"prog", u"a"}},
      {u"\"C:\\Program Files\\x\" arg", {u"C:\\Program Files\\x", u"arg"}},
      {u"prog \"a b\" c", {u"prog", u"a b", u"c"}},
      {u"prog a\\\\b", {u"prog", u"a\\\\b"}},
      {u"prog a\\\"b", {u"prog", u"a\"b"}},
      {u"prog a\\\\\"b c\"", {u"prog", u"a\\b c"}},
      {u"prog \"a\"\"b\"", {u"prog", u"a\"b"}},
      {u"prog \"\"", {u"prog", u""}},
      {u"prog \"unclosed rest", {u"prog", u"unclosed rest"}},
      {u"prog \"$(touch x)\" `id` ;rm", {u"prog", u"$(touch x)", u"`id`", u";rm"}},
      {u"", {}},
      {u"   ", {}},
  };
  for (const Row& row : rows) {
    // The failure message shows the line's length, which tells which row failed.
    EXPECT_EQ(splitCommandLine(row.line), row.words) << std::u16string(row.line).size();
  }
}

TEST(CommandLineWords, ProgramNameKeepsItsBackslashes) {
  // The program name follows simpler rules, so its backslash does not escape the quote and both
  // stay. splitArguments treats the first word like any argument, and \" becomes a plain quote.
  EXPECT_EQ(splitCommandLine(u"C:\\dir\\\"x y"), (std::vector<std::u16string>{u"C:\\dir\\\"x", u"y"}));
  EXPECT_EQ(splitArguments(u"C:\\dir\\\"x y"), (std::vector<std::u16string>{u"C:\\dir\"x", u"y"}));
}

}  // namespace
}  // namespace quarix
