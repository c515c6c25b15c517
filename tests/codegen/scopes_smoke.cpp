/*
 * Compiles and runs a program of one empty line, expecting no syntax errors, a verified module and
 * result zero.
 */
#include <gtest/gtest.h>

#include "codegen/codegen_harness.h"

namespace quarix {
namespace {

TEST(Smoke, EmptyProgramVerifiesAndRuns) {
  test::CodegenRun run = test::compileAndRun("\n");
  EXPECT_TRUE(run.syntaxErrors.empty());
  EXPECT_TRUE(run.verified) << run.verifierText << run.ir;
  EXPECT_TRUE(run.ran);
  EXPECT_EQ(run.result, 0);
}

}  // namespace
}  // namespace quarix
