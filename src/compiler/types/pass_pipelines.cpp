#include "compiler/types/pass_pipelines.h"

#include <mutex>

#include <llvm/IR/Constants.h>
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
namespace {

// The marks: a function attribute, and a module flag for the module list.
constexpr const char* kOptimizeMark = "quarix-optimize";

bool moduleMarked(const llvm::Module& module) {
  const auto* flag = llvm::mdconst::extract_or_null<llvm::ConstantInt>(module.getModuleFlag(kOptimizeMark));
  return flag != nullptr && !flag->isZero();
}

}  // namespace

OptimizationPipelines::OptimizationPipelines() {
  passBuilder_.registerModuleAnalyses(moduleAnalyses_);
  passBuilder_.registerCGSCCAnalyses(cgsccAnalyses_);
  passBuilder_.registerFunctionAnalyses(functionAnalyses_);
  passBuilder_.registerLoopAnalyses(loopAnalyses_);
  passBuilder_.crossRegisterProxies(loopAnalyses_, functionAnalyses_, cgsccAnalyses_, moduleAnalyses_);

  // The function list, split where the cheap part ends; conditional
  // propagation is now jump threading plus correlated value propagation.
  // The target data comes with the module.
  firstPasses_.addPass(llvm::SimplifyCFGPass());
  firstPasses_.addPass(llvm::PromotePass());
  laterPasses_.addPass(llvm::InstCombinePass());
  laterPasses_.addPass(llvm::DCEPass());
  laterPasses_.addPass(llvm::DSEPass());
  laterPasses_.addPass(llvm::PromotePass());
  laterPasses_.addPass(llvm::ReassociatePass());
  laterPasses_.addPass(llvm::SimplifyCFGPass());
  laterPasses_.addPass(llvm::JumpThreadingPass());
  laterPasses_.addPass(llvm::CorrelatedValuePropagationPass());

  // The module list; interprocedural constant propagation is IPSCCP, and
  // dead type elimination has no counterpart (types are no longer module state).
  modulePasses_.addPass(llvm::ConstantMergePass());
  modulePasses_.addPass(llvm::IPSCCPPass());
  modulePasses_.addPass(llvm::createModuleToFunctionPassAdaptor(llvm::InstCombinePass()));
}

void OptimizationPipelines::clearAnalyses() {
  functionAnalyses_.clear();
  moduleAnalyses_.clear();
}

void OptimizationPipelines::runOnFunction(llvm::Function& function) {
  if (function.isDeclaration()) return;
  // Code generation changes functions between runs: start from fresh analyses.
  functionAnalyses_.clear(function, function.getName());
  firstPasses_.run(function, functionAnalyses_);
  functionAnalyses_.clear(function, function.getName());
  function.addFnAttr(kOptimizeMark);
}

void OptimizationPipelines::runOnModule(llvm::Module& module) {
  if (!moduleMarked(module)) module.addModuleFlag(llvm::Module::Override, kOptimizeMark, 1);
}

void OptimizationPipelines::runLater(llvm::Module& part) {
  clearAnalyses();
  for (llvm::Function& function : part) {
    if (function.isDeclaration() || !function.hasFnAttribute(kOptimizeMark)) continue;
    laterPasses_.run(function, functionAnalyses_);
  }
  if (moduleMarked(part)) {
    clearAnalyses();
    modulePasses_.run(part, moduleAnalyses_);
  }
  clearAnalyses();
}

void OptimizationPipelines::optimizeForCompile(llvm::Module& part) {
  // One set of pipelines for the process; parts are optimised one at a time.
  static std::mutex busy;
  static OptimizationPipelines* pipelines = new OptimizationPipelines;  // lives to the end of the process
  std::lock_guard hold(busy);
  pipelines->runLater(part);
}

}  // namespace quarix
