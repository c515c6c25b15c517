// Reading the syntax tree: string-literal decoding, type nodes with their
// dimensions, lower-cased names and the source position kept by the reads.
#include <gtest/gtest.h>

#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>

#include "codegen/codegen_harness.h"
#include "compiler/grammar/token_types.h"
#include "types/fake_tree.h"

namespace quarix {
namespace {

using test::FakeNode;

// Sets up a log file, a module and an open function whose single int32 parameter serves as a value
// unknown at compile time.
class TreeAccessTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::TempDir* folder = &folder_;
    setLogFilePath(folder->file("log.txt"));
    types.beginModule("tree");
    types.pushScope();
    types.declareBuiltinTypes();
    llvm::Type* i32 = types.llvmType(kTypeInt32);
    auto* type = llvm::FunctionType::get(i32, {i32}, false);
    function = llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, "f", types.currentModule());
    Jit::instance().builder().SetInsertPoint(llvm::BasicBlock::Create(types.context(), "entry", function));
  }
  // Points the log away from the file while folder_ still exists.
  void TearDown() override { setLogFilePath(""); }

  std::string log() { return test::readFile(folder_.file("log.txt")); }

  // Wraps the literal, quotes included, in a single node and returns the decoded bytes.
  std::string decoded(const std::string& literal) {
    FakeNode node(STRING_CONSTANT, literal);
    std::string out;
    types.decodeStringLiteral(out, node.node());
    return out;
  }

  test::TempDir folder_;
  Types types;
  llvm::Function* function = nullptr;
};

TEST_F(TreeAccessTest, StringLiteralsDecodeTheirEscapes) {
  struct Row {
    const char* literal;
    // A std::string because one row expects a single zero byte, which a C string would show as
    // empty.
    std::string bytes;
    const char* why;
  };
  const Row rows[] = {
      {R"('say "hi"')", "say \"hi\"", "apostrophes around a double quote"},
      {R"("say 'hi'")", "say 'hi'", "double quotes around an apostrophe"},
      {"`a\"b'c`", "a\"b'c", "back quotes keep both other quotes"},
      {R"("a\tb")", "a\tb", "tab between two letters"},
      {R"("\101")", "A", "octal escape"},
      {R"("\x41")", "A", "hexadecimal escape"},
      {R"("\u0041")", "A", "unicode escape"},
      {R"("\u00e9")", "\xC3\xA9", "unicode escape as UTF-8"},
      {R"("\q")", "q", "an unknown escape is the character"},
      {R"("\\")", "\\", "escaped backslash"},
      {R"("\"")", "\"", "escaped quote"},
      {R"("\n\R\T")", "\n\r\t", "either case"},
      {R"("\x")", std::string(1, '\0'), "hexadecimal escape without a digit"},
      {R"("\u")", "", "unicode escape without a digit adds nothing"},
      {R"("\777")", "\xFF", "octal value taken modulo 256"},
      {R"("\1234")", "S4", "at most three octal digits"},
      {R"("\x414")", "A4", "at most two hexadecimal digits"},
      {R"("")", "", "empty literal"},
  };
  for (const Row& row : rows) EXPECT_EQ(decoded(row.literal), row.bytes) << row.why << ": " << row.literal;
}

TEST_F(TreeAccessTest, EqualDecodedLiteralsShareOneValue) {
  FakeNode apostrophes(STRING_CONSTANT, "'x'");
  FakeNode quotes(STRING_CONSTANT, "\"x\"");
  // Sharing goes by decoded bytes, not by source spelling: both quote forms decode to x and give
  // the same pointer.
  TypedValue* first = types.emitStringLiteral(apostrophes.node());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->code, kTypeCstr);
  EXPECT_EQ(types.emitStringLiteral(quotes.node()), first);
}

TEST_F(TreeAccessTest, TypeNodesApplyDimensionsOutermostFirst) {
  FakeNode three(INTEGER_CONSTANT, "3");
  FakeNode four(INTEGER_CONSTANT, "4");
  FakeNode dimThree(TOK_DIM, "TOK_DIM", {&three});
  FakeNode dimFour(TOK_DIM, "TOK_DIM", {&four});
  // Stands for int32[3][4]. The first dimension becomes the outer array, so the type is 3
  // elements, each an array of 4 int32.
  FakeNode grid(TOK_INT32, "int32", {&dimThree, &dimFour});
  const TypeCode code = types.typeCodeOfTypeNode(grid.node());
  ASSERT_TRUE(types.isArray(code));
  const TypeDescriptor* outer = types.typeDescriptor(code);
  EXPECT_EQ(outer->size, 3);
  const TypeCode inner = outer->components.front()->code;
  ASSERT_TRUE(types.isArray(inner));
  EXPECT_EQ(types.typeDescriptor(inner)->size, 4);
  EXPECT_EQ(types.typeDescriptor(inner)->components.front()->code, kTypeInt32);
  EXPECT_EQ(log(), "");
}

TEST_F(TreeAccessTest, OpenOrNonConstantDimensionsMakeMaps) {
  types.pushScope();
  // n is a function argument, so it has a type but no value at compile time.
  types.defineLocalSymbol("n", types.makeValue(kTypeInt32, function->getArg(0)));
  FakeNode open(TOK_DIM, "TOK_DIM");
  FakeNode openType(TOK_INT32, "int32", {&open});
  EXPECT_EQ(types.typeCodeOfTypeNode(openType.node()), types.mapTypeOf(kTypeInt32));
  EXPECT_EQ(log(), "") << "an open dimension is no error";

  FakeNode n(IDENTIFIER, "n");
  FakeNode sized(TOK_DIM, "TOK_DIM", {&n});
  FakeNode sizedType(TOK_INT32, "int32", {&sized});
  EXPECT_EQ(types.typeCodeOfTypeNode(sizedType.node()), types.mapTypeOf(kTypeInt32));
  EXPECT_NE(log().find("non constant array size, assuming unlimited size."), std::string::npos) << log();

  // Unlike n, this name has no definition, which gives a different report but the same map type.
  FakeNode unknown(IDENTIFIER, "nowhere");
  FakeNode unknownDim(TOK_DIM, "TOK_DIM", {&unknown});
  FakeNode unknownType(TOK_INT32, "int32", {&unknownDim});
  EXPECT_EQ(types.typeCodeOfTypeNode(unknownType.node()), types.mapTypeOf(kTypeInt32));
  // The log still holds the earlier report, so the new one is searched for rather than compared
  // whole.
  EXPECT_NE(log().find("array size unknown, assuming unlimited size."), std::string::npos) << log();
  types.popScope();
}

TEST_F(TreeAccessTest, ClassNamesDenoteReferences) {
  // The class is declared in lower case and read as Button; the two match because the read
  // lower-cases the node's text.
  TypeDescriptor* button = types.declareClass("button", types.findClass("object"));
  ASSERT_NE(button, nullptr);
  FakeNode named(IDENTIFIER, "Button");
  // A class name in a type position means a pointer to the class, not the class itself.
  EXPECT_EQ(types.typeCodeOfTypeNode(named.node()), types.pointerTypeOf(button));
  EXPECT_EQ(named.text, "button") << "the name is lower-cased in place";
  FakeNode unknown(IDENTIFIER, "nosuchtype");
  EXPECT_EQ(types.typeCodeOfTypeNode(unknown.node()), kTypeNone);
  // The token type says real64 although the text is double.
  FakeNode keyword(TOK_REAL64, "double");
  EXPECT_EQ(types.typeCodeOfTypeNode(keyword.node()), kTypeReal64);
}

TEST_F(TreeAccessTest, HexDigitValues) {
  EXPECT_EQ(Types::hexDigitValue('0'), 0);
  EXPECT_EQ(Types::hexDigitValue('9'), 9);
  EXPECT_EQ(Types::hexDigitValue('a'), 10);
  EXPECT_EQ(Types::hexDigitValue('F'), 15);
  // A character that is no digit also gives 0, so the result alone cannot tell it from the digit
  // 0; a decoder has to notice the end of the digits by other means.
  EXPECT_EQ(Types::hexDigitValue('g'), 0);
}

// Reads of a parsed program keep the position of the last token with a line;
// imaginary nodes leave it unchanged.
TEST(SourcePosition, ChildReadsRecordStreamAndLine) {
  // Uses a real parse instead of fake nodes, since the lines come from the parser's tokens.
  Types types;
  types.beginModule("position");
  test::CodegenHooks hooks(types);
  ScriptParser parser(hooks);
  SyntaxNode tree = parser.parse("x = 1\n\ny = 2\n", "lines.q");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(types.nodeType(tree), TOK_STATEMENTS);
  EXPECT_EQ(types.sourceLine, 0) << "the statement list is imaginary";
  std::vector<int32_t> lines;
  for (int32_t i = 0; i < types.nodeChildCount(tree); ++i) {
    // Reading a child stores its position in sourceLine, so the line has to be taken right after
    // this read, before the next child overwrites it.
    void* statement = types.nodeChild(tree, i);
    if (types.nodeType(statement) == TOK_ASSIGN) lines.push_back(types.sourceLine);
  }
  EXPECT_EQ(lines, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(types.sourceFile, u"lines.q");
}

}  // namespace
}  // namespace quarix
