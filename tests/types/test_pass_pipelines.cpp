// What the JIT's optimisation does to a part that does not loop: the
// function list folds its code, unless every function in it runs once
// (nothing calls those from a loop, so they are compiled as they are); a
// hot recompile always optimises.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <llvm/AsmParser/Parser.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/SourceMgr.h>

#include "compiler/tiers/pass_pipelines.h"

namespace quarix {
namespace {

// Two additions of zero the function list folds away.
std::string partIr(const char* attributes) {
  return std::string("define i32 @f(i32 %x) #0 {\n  %a = add i32 %x, 0\n  %b = add i32 %a, 0\n  ret i32 %b\n}\n") +
         "attributes #0 = { " + attributes + " }\n";
}

size_t instructionCount(const llvm::Function& function) {
  size_t count = 0;
  for (const llvm::Instruction& instruction : llvm::instructions(function)) {
    (void)instruction;
    ++count;
  }
  return count;
}

TEST(PassPipelines, RunOnceCodeIsLeftAsItIsAndOtherCodeIsFolded) {
  struct Case {
    const char* why;
    const char* attributes;
    bool hot;
    size_t instructions;
  };
  const Case cases[] = {
      {"marked for optimisation", "\"quarix-optimize\"", false, 1},
      {"runs once", "\"quarix-optimize\" \"quarix-run-once\"", false, 3},
      {"runs once, but recompiled hot", "\"quarix-optimize\" \"quarix-run-once\"", true, 1},
      {"never marked", "nounwind", false, 3},
  };
  for (const Case& c : cases) {
    llvm::LLVMContext context;
    llvm::SMDiagnostic error;
    std::unique_ptr<llvm::Module> part = llvm::parseAssemblyString(partIr(c.attributes), error, context);
    ASSERT_NE(part, nullptr) << error.getMessage().str();
    if (c.hot) {
      OptimizationPipelines::optimizeHot(*part, nullptr);
    } else {
      OptimizationPipelines::optimizeForCompile(*part);
    }
    EXPECT_EQ(instructionCount(*part->getFunction("f")), c.instructions) << c.why;
  }
}

// Fast selection cannot select a count of leading zeros and would hand the
// rest of the block to the slow selector: on a constant it is folded even
// in code that runs once, while the additions are left.
TEST(PassPipelines, ConstantIntrinsicCallsAreFoldedInRunOnceCode) {
  llvm::LLVMContext context;
  llvm::SMDiagnostic error;
  std::unique_ptr<llvm::Module> part = llvm::parseAssemblyString(
      "declare i32 @llvm.ctlz.i32(i32, i1)\n"
      "define i32 @f(i32 %x) #0 {\n  %z = call i32 @llvm.ctlz.i32(i32 15, i1 true)\n"
      "  %a = add i32 %x, %z\n  %b = add i32 %a, 0\n  ret i32 %b\n}\n"
      "attributes #0 = { \"quarix-optimize\" \"quarix-run-once\" }\n",
      error, context);
  ASSERT_NE(part, nullptr) << error.getMessage().str();
  OptimizationPipelines::optimizeForCompile(*part);
  const llvm::Function& f = *part->getFunction("f");
  EXPECT_EQ(instructionCount(f), 3u);
  const auto& first = llvm::cast<llvm::BinaryOperator>(*f.getEntryBlock().begin());
  const auto* leadingZeros = llvm::dyn_cast<llvm::ConstantInt>(first.getOperand(1));
  ASSERT_NE(leadingZeros, nullptr);
  EXPECT_EQ(leadingZeros->getZExtValue(), 28u);
}

}  // namespace
}  // namespace quarix
