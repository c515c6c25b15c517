// Methods, class constructors, instances, properties, event binding and
// RAISE through the whole compiler.
#include <gtest/gtest.h>

#include "codegen/calls_fixture.h"

namespace quarix {
namespace {

using test::hasDiagnostic;
using test::notes;
using test::runNoted;

struct ClassCase {
  const char* name;
  const char* source;
  const char* expected;
};

class ClassScript : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassScript, RunsInTheExpectedOrder) {
  const ClassCase& c = GetParam();
  test::CodegenRun run = runNoted(c.source);
  ASSERT_TRUE(run.syntaxErrors.empty()) << test::joined(run.syntaxErrors);
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  ASSERT_TRUE(run.ran) << run.log;
  EXPECT_EQ(notes(), c.expected) << run.log;
  EXPECT_TRUE(run.diagnostics.empty()) << run.log;
}

const ClassCase kClassCases[] = {
    {"BaseConstructorThenBodyThenInstance",
     "DEFINE visobj_2d A\nnote(1)\nEND\nDEFINE A B\nnote(2)\nEND\nnote(0)\nINSTANCE B b1\nnote(3)\nEND\nnote(4)\n",
     "0 1 2 3 4"},
    {"MethodNamedLikeAnEventHandlesIt",
     "DEFINE visobj_2d E\nEVENT on_thing(INT a)\nEND\nDEFINE E F\nMETHOD on_thing(INT a)\nnote(a)\nEND\nEND\n"
     "INSTANCE F f1\nEND\nRAISE f1.on_thing(7)\n",
     "7"},
    {"NestedMethodDoesNotSeeTheConstructorsLocals",
     "INT k = 40\nDEFINE visobj_2d N\nLOCAL INT k = 1\nMETHOD get() RETURNS INT\nRETURN k\nEND\nEND\n"
     "INSTANCE N n1\nEND\nnote(n1.get())\n",
     "40"},
};

INSTANTIATE_TEST_SUITE_P(Classes, ClassScript, ::testing::ValuesIn(kClassCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Classes with members need the layer's type-node resolution: the scripts
// under tests/scripts/codegen run them through the engine.

TEST(Classes, InstanceOfAnUnknownClassIsReportedAndLaterCodeIsOutsideIt) {
  test::CodegenRun run = runNoted("INSTANCE nosuch thing\nnote(1)\nEND\nnote(2)\n");
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  EXPECT_TRUE(hasDiagnostic(run, "object type 'nosuch' not defined.")) << run.log;
  // The body of such an INSTANCE is not compiled; what follows its END is.
  EXPECT_EQ(notes(), "2");
}

TEST(Classes, DefineRestoresTheFunctionAndTheInFunctionFlag) {
  // A DEFINE inside a method: statements after it are still the method's,
  // and RETURN still sees the method's result type.
  test::CodegenRun run = runNoted(
      "METHOD f() RETURNS INT\nLOCAL INT a = 5\nDEFINE visobj_2d Inner\nEND\nLOCAL INT b = 6\nRETURN a + b\nEND\n"
      "note(f())\n");
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  EXPECT_EQ(notes(), "11") << run.log;
  EXPECT_TRUE(run.diagnostics.empty()) << run.log;
}

TEST(Classes, RaiseByNameWhenNoEventFits) {
  // No event of that name: the runtime raise by name is called.
  test::CodegenRun run = runNoted("DEFINE visobj_2d R\nEND\nINSTANCE R r1\nEND\nRAISE r1.on_other(1)\nnote(1)\n");
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  EXPECT_NE(run.ir.find("raise"), std::string::npos);
  EXPECT_EQ(notes(), "1");
}

TEST(Methods, RecursionAndEarlyReturnsInNestedLoops) {
  test::CodegenRun run = runNoted(
      "METHOD fact(INT n) RETURNS INT\nIF n <= 1\nRETURN 1\nEND IF\nRETURN n * fact(n - 1)\nEND\n"
      "METHOD find(INT target) RETURNS INT\nLOCAL INT i, j\nLOOP\ni += 1\nj = 0\nLOOP\nj += 1\n"
      "IF i * j == target\nRETURN i * 10 + j\nEND IF\nIF j == 9\nEXITLOOP\nEND IF\nEND LOOP\nEND LOOP\nEND\n"
      "note(fact(5))\nnote(find(12))\n");
  ASSERT_TRUE(run.verified) << run.verifierText << run.ir;
  EXPECT_EQ(notes(), "120 26");
}

}  // namespace
}  // namespace quarix
