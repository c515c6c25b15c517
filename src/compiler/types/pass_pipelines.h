#pragma once
// The optimisation pipelines of a layer on the new pass manager: one run on
// each finished function, one on the whole module after code generation.

#include <llvm/IR/PassManager.h>
#include <llvm/Passes/PassBuilder.h>

namespace quarix {

class OptimizationPipelines {
public:
  OptimizationPipelines();
  OptimizationPipelines(const OptimizationPipelines&) = delete;
  OptimizationPipelines& operator=(const OptimizationPipelines&) = delete;

  void runOnFunction(llvm::Function& function);
  void runOnModule(llvm::Module& module);

private:
  llvm::LoopAnalysisManager loopAnalyses_;
  llvm::FunctionAnalysisManager functionAnalyses_;
  llvm::CGSCCAnalysisManager cgsccAnalyses_;
  llvm::ModuleAnalysisManager moduleAnalyses_;
  llvm::PassBuilder passBuilder_;
  llvm::FunctionPassManager functionPasses_;
  llvm::ModulePassManager modulePasses_;
};

}  // namespace quarix
