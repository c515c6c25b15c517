#pragma once
// The optimisation pipelines of a layer on the new pass manager: one run on
// each finished function, one on the whole module after code generation.
//
// Most of the work waits for the JIT: when a function is finished only the
// cheap first passes run (the CFG is simplified and locals are promoted to
// registers) and the function is marked; the rest of the function list, and
// the module list when the module asked for it, run on each part of a unit
// as the JIT compiles it (optimizeForCompile). Functions that are never
// reached are never optimised, and compiling a program stays fast.

#include <llvm/IR/PassManager.h>
#include <llvm/Passes/PassBuilder.h>

namespace quarix {

class OptimizationPipelines {
public:
  OptimizationPipelines();
  OptimizationPipelines(const OptimizationPipelines&) = delete;
  OptimizationPipelines& operator=(const OptimizationPipelines&) = delete;

  // The first passes now; the function is marked for the rest.
  void runOnFunction(llvm::Function& function);
  // Marks the module: its parts get the module list when compiled.
  void runOnModule(llvm::Module& module);

  // What the JIT runs on a part before compiling it: the rest of the
  // function list on each marked function, then the module list when the
  // unit was marked. Safe to call from any thread.
  static void optimizeForCompile(llvm::Module& part);

private:
  void runLater(llvm::Module& part);
  void clearAnalyses();

  llvm::LoopAnalysisManager loopAnalyses_;
  llvm::FunctionAnalysisManager functionAnalyses_;
  llvm::CGSCCAnalysisManager cgsccAnalyses_;
  llvm::ModuleAnalysisManager moduleAnalyses_;
  llvm::PassBuilder passBuilder_;
  llvm::FunctionPassManager firstPasses_;
  llvm::FunctionPassManager laterPasses_;
  llvm::ModulePassManager modulePasses_;
};

}  // namespace quarix
