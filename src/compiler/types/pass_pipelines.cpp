#include "compiler/types/pass_pipelines.h"

#include <llvm/IR/Module.h>
#include <llvm/Transforms/IPO/ConstantMerge.h>
#include <llvm/Transforms/IPO/SCCP.h>
#include <llvm/Transforms/InstCombine/InstCombine.h>
#include <llvm/Transforms/Scalar/CorrelatedValuePropagation.h>
#include <llvm/Transforms/Scalar/DCE.h>
#include <llvm/Transforms/Scalar/DeadStoreElimination.h>
#include <llvm/Transforms/Scalar/JumpThreading.h>
#include <llvm/Transforms/Scalar/Reassociate.h>
#include <llvm/Transforms/Scalar/SimplifyCFG.h>
#include <llvm/Transforms/Utils/Mem2Reg.h>

namespace quarix {

OptimizationPipelines::OptimizationPipelines() {
  passBuilder_.registerModuleAnalyses(moduleAnalyses_);
  passBuilder_.registerCGSCCAnalyses(cgsccAnalyses_);
  passBuilder_.registerFunctionAnalyses(functionAnalyses_);
  passBuilder_.registerLoopAnalyses(loopAnalyses_);
  passBuilder_.crossRegisterProxies(loopAnalyses_, functionAnalyses_, cgsccAnalyses_, moduleAnalyses_);

  // The function list; conditional propagation is now jump threading plus
  // correlated value propagation. The target data comes with the module.
  functionPasses_.addPass(llvm::SimplifyCFGPass());
  functionPasses_.addPass(llvm::PromotePass());
  functionPasses_.addPass(llvm::InstCombinePass());
  functionPasses_.addPass(llvm::DCEPass());
  functionPasses_.addPass(llvm::DSEPass());
  functionPasses_.addPass(llvm::PromotePass());
  functionPasses_.addPass(llvm::ReassociatePass());
  functionPasses_.addPass(llvm::SimplifyCFGPass());
  functionPasses_.addPass(llvm::JumpThreadingPass());
  functionPasses_.addPass(llvm::CorrelatedValuePropagationPass());

  // The module list; interprocedural constant propagation is IPSCCP, and
  // dead type elimination has no counterpart (types are no longer module state).
  modulePasses_.addPass(llvm::ConstantMergePass());
  modulePasses_.addPass(llvm::IPSCCPPass());
  modulePasses_.addPass(llvm::createModuleToFunctionPassAdaptor(llvm::InstCombinePass()));
}

void OptimizationPipelines::runOnFunction(llvm::Function& function) {
  if (function.isDeclaration()) return;
  // Code generation changes functions between runs: start from fresh analyses.
  functionAnalyses_.clear(function, function.getName());
  functionPasses_.run(function, functionAnalyses_);
  functionAnalyses_.clear(function, function.getName());
}

void OptimizationPipelines::runOnModule(llvm::Module& module) {
  functionAnalyses_.clear();
  moduleAnalyses_.clear();
  modulePasses_.run(module, moduleAnalyses_);
  functionAnalyses_.clear();
  moduleAnalyses_.clear();
}

}  // namespace quarix
