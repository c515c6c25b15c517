// String operands: comparisons with text literals in either order, text
// order by content, concatenation with numbers, and character indexing,
// through the runtime library's string natives.
#include <gtest/gtest.h>

#include "codegen/expressions_eval.h"
#include "script/script_string.h"

namespace quarix {
namespace {

using test::ExpressionRun;
using test::evaluate;

struct Row {
  const char* expression;
  int64_t expected;
  const char* why;
};

// Offers two operands to the expressions: s, a module global holding the text abc, and n, an int32
// of 5.
class StringOperands : public ::testing::Test {
protected:
  // The declare hook makes a new string whenever it runs, so no row depends on what an earlier
  // expression left in s.
  ExpressionRun run(const char* expression, TypeCode readAs) {
    test::ExpressionOptions options;
    options.declare = [this](Types& types) {
      cell_ = reinterpret_cast<uint64_t>(scriptStringFromStdString("abc"));
      types.defineModuleGlobal("s", kTypeString, &cell_);
    };
    return evaluate(expression, {{"n", kTypeInt32, 5}}, readAs, options);
  }

  // Storage behind s. Its address is handed to the module, so it has to outlive the declare
  // lambda; a local there would be gone before the expression runs.
  uint64_t cell_ = 0;
};

TEST_F(StringOperands, CompareAndConcatenateByText) {
  const Row rows[] = {
      {"s == 'abc'", 1, "string first"},
      {"'abc' == s", 1, "literal first: the string is passed first"},
      {"s == 'abd'", 0, "different text"},
      {"s != 'abc'", 0, "not equal converts the literal"},
      {"s < 'abd'", 1, "order by text"},
      {"s > 'abd'", 0, "order by text"},
      {"'x' + s == 'xabc'", 1, "a literal before a string"},
      {"s + n == 'abc5'", 1, "a number after a string"},
      {"'n' + 2.5 == 'n2.5'", 1, "folded texts compare at compile time"},
  };
  for (const Row& row : rows) {
    ExpressionRun result = run(row.expression, kTypeBool);
    ASSERT_TRUE(result.hasValue) << row.expression << "\n" << result.log;
    ASSERT_TRUE(result.ran) << row.expression << result.verifierText << result.ir;
    EXPECT_EQ(result.code, kTypeBool) << row.expression;
    // Just the low byte carries the bool, so the other bits are masked off before comparing.
    EXPECT_EQ(result.bits & 0xff, static_cast<uint64_t>(row.expected)) << row.expression << ": " << row.why;
    EXPECT_TRUE(result.diagnostics.empty()) << row.expression << "\n" << result.log;
  }
}

TEST_F(StringOperands, EqualityWithALiteralPassesTheLiteralUnconverted) {
  for (const char* expression : {"s == 'abc'", "'abc' == s"}) {
    ExpressionRun result = run(expression, kTypeBool);
    // The equality native takes the string and then the raw C text. Both spellings must reach it,
    // so 'abc' == s needs its operands swapped.
    EXPECT_NE(result.ir.find("call zeroext i1 @eq__b__PZ6stringPKc("), std::string::npos) << expression << result.ir;
    // A conversion of the literal would show up as this call with the address of a global as its
    // first argument.
    EXPECT_EQ(result.ir.find("@to__PZ6string__PKc(ptr @"), std::string::npos) << expression << result.ir;
  }
}

TEST_F(StringOperands, IndexingGivesTheUtf16CodeUnit) {
  ExpressionRun result = run("s[1]", kTypeInt64);
  ASSERT_TRUE(result.ran) << result.log << result.verifierText;
  // The type stays uint16 although the result is read as int64. Indexing counts from zero, so s[1]
  // in abc is b.
  EXPECT_EQ(result.code, kTypeUint16);
  EXPECT_EQ(result.asInt(), 'b');
}

}  // namespace
}  // namespace quarix
