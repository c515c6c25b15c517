// Token lists for the lexical edge cases, and the token numbering.
#include "grammar_test_util.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quarix::test {
namespace {

// Checks the lexer by itself, without the grammar rules. A table pairs short sources with the
// token list and the number of errors they must give, both obtained through lexToText. A separate
// test follows line numbers across a comment of several lines. The last one compares the compiled
// token names and numbers with a tokens file that it reads while running.
struct LexCase {
  const char* source;
  // Tokens in source order, with the text in parentheses; blanks and a plain line feed show no
  // text, while CRLF is written out as NL(\r\n). A ~ marks blanks and comments, which the parser
  // does not see.
  const char* tokens;
  int errors;
  const char* why;
};

// The failing rows also fix how much text recovery drops. In `1e+5` the lexer goes on after the
// plus sign and gives the integer 5; in `INCLUDE foo` it goes on after the f, so the identifier is
// oo.
const LexCase kLexCases[] = {
    {"if If IF\n", "TOK_IF(if) ~WS TOK_IF(If) ~WS TOK_IF(IF) NL", 0, "keywords in any case keep their text"},
    {"IF$ IF_ $a _a 9a\n",
     "IDENTIFIER(IF$) ~WS IDENTIFIER(IF_) ~WS IDENTIFIER($a) ~WS IDENTIFIER(_a) ~WS INTEGER_CONSTANT(9) IDENTIFIER(a) NL",
     0, "identifier characters; digits then letters split"},
    {"END ENDX VAR2 INT8X INT8 PRINTLN\n",
     "TOK_END(END) ~WS IDENTIFIER(ENDX) ~WS IDENTIFIER(VAR2) ~WS IDENTIFIER(INT8X) ~WS TOK_INT8(INT8) ~WS "
     "TOK_PRINTLN(PRINTLN) NL",
     0, "the longest match wins over a keyword prefix"},
    {"datetime colour Variant\n", "TOK_DATETIME64(datetime) ~WS TOK_COLOUR(colour) ~WS TOK_VARIANT(Variant) NL", 0,
     "type keywords stay distinct tokens"},
    {"123 123.5 1E5 1e-5 1.5e3\n",
     "INTEGER_CONSTANT(123) ~WS FLOAT_CONSTANT(123.5) ~WS FLOAT_CONSTANT(1E5) ~WS FLOAT_CONSTANT(1e-5) ~WS "
     "FLOAT_CONSTANT(1.5e3) NL",
     0, "integers and the float forms"},
    {"0x1f 0X1F 0b101\n",
     "HEX_INTEGER_CONSTANT(0x1f) ~WS HEX_INTEGER_CONSTANT(0X1F) ~WS BIN_INTEGER_CONSTANT(0b101) NL", 0,
     "hexadecimal and base-2 constants"},
    {".5\n", "TOK_DOT(.) INTEGER_CONSTANT(5) NL", 0, "no leading-dot float"},
    {"a = 1 ; comment\n", "IDENTIFIER(a) ~WS TOK_ASSIGN(=) ~WS INTEGER_CONSTANT(1) ~WS ~LINE_COMMENT(; comment) NL", 0,
     "a semicolon starts a comment"},
    {"a = 1 // comment\r\n",
     "IDENTIFIER(a) ~WS TOK_ASSIGN(=) ~WS INTEGER_CONSTANT(1) ~WS ~LINE_COMMENT(// comment\\r) NL", 0,
     "the carriage return before a line feed belongs to the comment"},
    {"a\r\nb\r\n", "IDENTIFIER(a) NL(\\r\\n) IDENTIFIER(b) NL(\\r\\n)", 0, "CRLF is one line end"},
    {"x /* one\ntwo */ y\n", "IDENTIFIER(x) ~WS ~COMMENT(/* one\\ntwo */) ~WS IDENTIFIER(y) NL", 0,
     "a block comment spans lines without NL tokens"},
    {"^= <<= <= < << >= >> != == || && |= &=\n",
     "TOK_BITWISE_EXCLUSIVE_OR(^) TOK_ASSIGN(=) ~WS TOK_LSHIFT(<<) TOK_ASSIGN(=) ~WS TOK_LE(<=) ~WS TOK_LT(<) ~WS "
     "TOK_LSHIFT(<<) ~WS TOK_GE(>=) ~WS TOK_RSHIFT(>>) ~WS TOK_NE(!=) ~WS TOK_EQ(==) ~WS TOK_LOGICAL_OR(||) ~WS "
     "TOK_LOGICAL_AND(&&) ~WS TOK_ASSIGN_BITWISE_OR(|=) ~WS TOK_ASSIGN_BITWISE_AND(&=) NL",
     0, "operators: no compound assignment for ^ and <<"},
    {"#if #IFX #end_x #Line_Numbers\n",
     "TOK_HASH_IF(#if) ~WS TOK_HASH_IF(#IF) IDENTIFIER(X) ~WS TOK_HASH_END(#end) IDENTIFIER(_x) ~WS "
     "TOK_HASH_LINE_NUMBERS(#Line_Numbers) NL",
     0, "directive keywords take the # with them"},
    {"`a\"b'c` \"it's\" 'say \"x\"'\n", "STRING_CONSTANT(`a\"b'c`) ~WS STRING_CONSTANT(\"it's\") ~WS STRING_CONSTANT('say \"x\"') NL",
     0, "three delimiters, each closing only itself"},
    {"\"\\q\\\\\\\"\" '\\x4' '\\x41' '\\x414' '\\u00e9' '\\101'\n",
     "STRING_CONSTANT(\"\\q\\\\\\\"\") ~WS STRING_CONSTANT('\\x4') ~WS STRING_CONSTANT('\\x41') ~WS "
     "STRING_CONSTANT('\\x414') ~WS STRING_CONSTANT('\\u00e9') ~WS STRING_CONSTANT('\\101') NL",
     0, "escapes are kept as written"},
    {"\"two\nlines\"\n", "STRING_CONSTANT(\"two\\nlines\") NL", 0, "a literal may span lines"},
    {"INCLUDE\n", "TOK_INCLUDE(INCLUDE) NL", 0, "the word alone is the keyword"},
    {"include \"x.q\" // why\n", "STATEMENT_INCLUDE(include \"x.q\" // why\\n)", 0, "a whole include line"},
    {"a", "IDENTIFIER(a) NL", 0, "a last line without a line end gets one"},
    {"\xEF\xBB\xBF" "a\n", "IDENTIFIER(a) NL", 0, "a byte-order mark is skipped"},
    {"", "", 0, "empty source"},
    // Committed predictions: the rule chosen fails, no shorter token is made.
    {"1.\n", "", 1, "no trailing-dot float"},
    {"1e+5\n", "INTEGER_CONSTANT(5) NL", 1, "no plus in the exponent"},
    {"0b2\n", "NL", 1, "base-2 digit expected"},
    {"0x\n", "", 1, "hex digit expected"},
    {"#foo\n", "IDENTIFIER(foo) NL", 1, "a # that begins no directive"},
    {"a\rb\n", "IDENTIFIER(a)", 1, "a lone carriage return: recovery skips it and the next two characters"},
    {"INCLUDE foo\n", "IDENTIFIER(oo) NL", 1, "an include needs a string literal"},
    {"\"abc\n", "", 1, "an unterminated string runs to the end"},
    {"/* abc\n", "", 1, "an unterminated comment runs to the end"},
    {"\x01 a\n", "IDENTIFIER(a) NL", 1, "a control character begins no token; the blank after it is skipped too"},
};

TEST(GrammarLexer, TokenListsOfTheEdgeCases) {
  for (const LexCase& c : kLexCases) {
    // No row expects -1, so a count that lexToText failed to write would not pass as zero errors.
    int errors = -1;
    // This call also fills errors, so it has to come before the check of the count.
    EXPECT_EQ(lexToText(c.source, &errors), c.tokens) << c.why << "\nsource: " << escapedText(c.source);
    EXPECT_EQ(errors, c.errors) << c.why << "\nsource: " << escapedText(c.source);
  }
}

TEST(GrammarLexer, LineNumbersCountTheLinesACommentCovers) {
  RecordingHooks hooks;
  const auto tokens = ScriptParser::lex(hooks, "x = 1 /* a\nb\nc */ + 2\nz\n", "test");
  ASSERT_GE(tokens.size(), 2u);
  // Without this flag a list that lacks the plus token would skip the line check and still pass.
  bool sawPlus = false;
  for (const LexedToken& token : tokens) {
    if (token.type == TOK_PLUS) {
      sawPlus = true;
      EXPECT_EQ(token.line, 3);
    }
    if (token.type == IDENTIFIER && token.text == "z") {
      EXPECT_EQ(token.line, 4);
    }
  }
  EXPECT_TRUE(sawPlus);
}

TEST(GrammarTokenTable, NamesAndNumbersAgreeWithThePinnedTokensFile) {
  EXPECT_STREQ(tokenName(TOK_DATETIME64), "TOK_DATETIME64");
  EXPECT_EQ(TOK_DATETIME64, 100);
  EXPECT_STREQ(tokenName(0), "<invalid>");
  // 170 and 171 lie on the two sides of the upper end of the named types, as 0 lies below the
  // lower end. The end-of-input type is outside that range and yet has a name.
  EXPECT_STREQ(tokenName(170), "HexDigit");
  EXPECT_STREQ(tokenName(171), "<invalid>");
  EXPECT_STREQ(tokenName(kTokenEof), "<EOF>");

  std::ifstream in(QUARIX_TOKENS_FILE);
  ASSERT_TRUE(in) << QUARIX_TOKENS_FILE;
  std::string line;
  int entries = 0;
  while (std::getline(in, line)) {
    // Splits at the first equals sign: for `TOK_DATETIME64=100` the position is 14, the name is
    // the 14 characters before it and the number is 100.
    const auto equals = line.find('=');
    ASSERT_NE(equals, std::string::npos) << line;
    const int type = std::stoi(line.substr(equals + 1));
    // ANTLR 3 reserves the types below 4 for itself, so a grammar's own tokens start at 4. Both
    // bounds are asserted rather than expected, because type is used as an index into kTokenNames
    // just below.
    ASSERT_GE(type, 4);
    ASSERT_LT(type, kTokenTypeCount);
    EXPECT_EQ(line.substr(0, equals), kTokenNames[type]) << "type " << type;
    ++entries;
  }
  // The loop checks just the lines it finds, so a file cut short would pass it. The count asks for
  // as many entries as there are types from 4 to kTokenTypeCount - 1.
  EXPECT_EQ(entries, kTokenTypeCount - 4);
}

}  // namespace
}  // namespace quarix::test
