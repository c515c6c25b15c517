// Compiler diagnostics reach the log as warnings with file and line; the
// tree dump lists one node per line.
#include <gtest/gtest.h>

#include "codegen/codegen_harness.h"
#include "compiler/grammar/token_types.h"
#include "types/fake_tree.h"

namespace quarix {
namespace {

class DiagnosticsTest : public ::testing::Test {
protected:
  // Sends the log to a file in a folder of this test's own, so the text can be compared whole.
  void SetUp() override { setLogFilePath(folder.file("log.txt")); }
  // Points the log away from the file before folder is destroyed with the fixture.
  void TearDown() override { setLogFilePath(""); }
  // Reads the file from its start, so the reports of one test add up.
  std::string log() { return test::readFile(folder.file("log.txt")); }

  test::TempDir folder;
  Types types;
};

TEST_F(DiagnosticsTest, ReportsCarryTheSourcePosition) {
  types.sourceFile = u"dir/prog.q";
  types.sourceLine = 12;
  // The first argument, 1 here and 3 below, leaves no trace in the logged text.
  types.report(1, "method '%s' not found.", "nosuch");
  types.report(3, "needs cast.");
  EXPECT_EQ(log(), "warning: dir/prog.q:12: method 'nosuch' not found.\nwarning: dir/prog.q:12: needs cast.\n");
}

// "needs cast." names its types as scripts write them.
TEST_F(DiagnosticsTest, TypesAreNamedAsScriptsWriteThem) {
  types.beginModule("names");
  types.declareBuiltinTypes();
  TypeDescriptor* texture = types.declareClass("TEXTURE", nullptr);
  // Dimensions are written outermost first: a map whose elements are int[3] reads int[][3].
  const TypeCode mapOfArrays = types.mapTypeOf(types.arrayTypeOf(kTypeInt32, 3));
  const struct {
    TypeCode code;
    const char* name;
  } cases[] = {
      {kTypeInt32, "int"},
      {kTypeUint32, "uint"},
      {kTypeReal32, "real"},
      {kTypeReal64, "real64"},
      {kTypeInt8, "int8"},
      {kTypeCstr, "string"},
      {kTypeString, "string"},
      {kTypeVar, "var"},
      {types.mapTypeOf(kTypeString), "string[]"},
      {types.arrayTypeOf(kTypeReal32, 4), "real[4]"},
      {mapOfArrays, "int[][3]"},
      {texture->code, "texture"},
      {types.pointerTypeOfCode(texture->code), "texture"},
      {kTypeNone, "unknown"},
  };
  for (const auto& row : cases) EXPECT_EQ(types.scriptTypeName(row.code), row.name) << row.name;

  types.reportNeedsCast(TypedValue{kTypeString, nullptr}, kTypeInt32);
  types.reportNeedsCast(*types.int32Constant(1), types.mapTypeOf(kTypeInt32));
  EXPECT_EQ(log(), "warning: :0: needs cast. (type string used as a value)\n"
                   "warning: :0: needs cast. (int to int[])\n");
}

TEST_F(DiagnosticsTest, LongReportsAreCut) {
  const std::string text(5000, 'x');
  types.report(2, "%s", text.c_str());
  const std::string written = log();
  const std::string prefix = "warning: :0: ";
  ASSERT_EQ(written.rfind(prefix, 0), 0u) << written.substr(0, 40);
  // The limit applies to the message without its prefix: 13 + 2047 + 1 = 2061 characters.
  EXPECT_EQ(written.size(), prefix.size() + 2047 + 1) << "2,047 characters of the message and the line end";
}

TEST_F(DiagnosticsTest, TreeDumpIndentsThreeBlanksPerLevel) {
  // The tree of x = 1. A line is a semicolon and a blank, three blanks per level, then the text,
  // so x at level 2 is indented by six; a null node still prints a line.
  test::FakeNode one(INTEGER_CONSTANT, "1");
  test::FakeNode x(IDENTIFIER, "x");
  test::FakeNode vars(TOK_VARS, "TOK_VARS", {&x});
  test::FakeNode assign(TOK_ASSIGN, "=", {&vars, &one});
  types.dumpTree(assign.node(), 0);
  types.dumpTree(nullptr, 1);
  EXPECT_EQ(log(), "; =\n;    TOK_VARS\n;       x\n;    1\n;    (null)\n");
}

TEST(UnknownFunctions, AreReportedNotSilent) {
  test::CodegenRun run = test::compileAndRun("INT a = 1\nnosuch(a)\n");
  ASSERT_TRUE(run.verified) << run.verifierText;
  ASSERT_FALSE(run.diagnostics.empty()) << run.log;
  EXPECT_NE(run.diagnostics.front().find("test.q:2: "), std::string::npos) << run.log;
}

}  // namespace
}  // namespace quarix
