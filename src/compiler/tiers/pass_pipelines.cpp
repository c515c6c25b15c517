#include "compiler/tiers/pass_pipelines.h"

#include "compiler/tiers/part_compiler.h"
#include "compiler/tiers/recursion_inlining.h"
#include "compiler/tiers/run_once_functions.h"
#include "compiler/tiers/tiered_functions.h"

#include <mutex>
#include <vector>

#include <llvm/Analysis/ConstantFolding.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/IntrinsicInst.h>
#include <llvm/IR/Intrinsics.h>
#include <llvm/IR/Module.h>
#include <llvm/Passes/StandardInstrumentations.h>
#include <llvm/Transforms/IPO/ConstantMerge.h>
#include <llvm/Transforms/Scalar/CorrelatedValuePropagation.h>
#include <llvm/Transforms/Scalar/DCE.h>
#include <llvm/Transforms/Scalar/DeadStoreElimination.h>
#include <llvm/Transforms/Scalar/JumpThreading.h>
#include <llvm/Transforms/Scalar/Reassociate.h>
#include <llvm/Transforms/IPO/SCCP.h>
#include <llvm/Transforms/InstCombine/InstCombine.h>
#include <llvm/Transforms/Scalar/SimplifyCFG.h>
#include <llvm/Transforms/Utils/Mem2Reg.h>

namespace quarix {
namespace {

// The marks: a function attribute, and a module flag for the module list.
constexpr const char* kOptimizeMark = OptimizationPipelines::kOptimizeMarkName;

bool moduleMarked(const llvm::Module& module) {
  const auto* flag = llvm::mdconst::extract_or_null<llvm::ConstantInt>(module.getModuleFlag(kOptimizeMark));
  return flag != nullptr && !flag->isZero();
}

std::function<llvm::TargetMachine*()> compileTarget;

// Math natives that compute exactly what an LLVM intrinsic computes (the C
// library's sqrt, floor, ceil and fabs on real64). Calls of them become the
// intrinsic, which the target computes in a register, with no call, and
// which the optimiser can move and merge.
void useIntrinsicsForMathNatives(llvm::Module& part) {
  static const struct {
    const char* native;
    llvm::Intrinsic::ID intrinsic;
  } exact[] = {
      {"sqrt__d__d", llvm::Intrinsic::sqrt},
      {"floor__d__d", llvm::Intrinsic::floor},
      {"ceil__d__d", llvm::Intrinsic::ceil},
      {"abs__d__d", llvm::Intrinsic::fabs},
  };
  llvm::Type* real64 = llvm::Type::getDoubleTy(part.getContext());
  for (const auto& entry : exact) {
    llvm::Function* native = part.getFunction(entry.native);
    // A native without an implementation has a body here (its stub): keep it.
    if (native == nullptr || !native->isDeclaration()) continue;
    if (native->getFunctionType() != llvm::FunctionType::get(real64, {real64}, false)) continue;
    native->replaceAllUsesWith(llvm::Intrinsic::getDeclaration(&part, entry.intrinsic, {real64}));
    native->eraseFromParent();
  }
}

// Intrinsic calls on constants that the code generator leaves (the count
// of leading zeros of a constant capacity, for one) become their value: fast
// instruction selection cannot select most intrinsics and would hand the
// rest of the block to the slow selector. The function list folds them
// where it runs.
void foldConstantIntrinsicCalls(llvm::Module& part) {
  const llvm::DataLayout& layout = part.getDataLayout();
  std::vector<llvm::Instruction*> folded;
  for (llvm::Function& function : part) {
    for (llvm::Instruction& instruction : llvm::instructions(function)) {
      if (!llvm::isa<llvm::IntrinsicInst>(instruction)) continue;
      llvm::Constant* value = llvm::ConstantFoldInstruction(&instruction, layout);
      if (value == nullptr) continue;
      instruction.replaceAllUsesWith(value);
      folded.push_back(&instruction);
    }
  }
  for (llvm::Instruction* instruction : folded) instruction->eraseFromParent();
}

// BOOL values live in memory as one byte holding 0 or 1 (how the target
// lays out i1). The loop passes leave loads and stores of i1 alone, as the
// type is narrower than its byte: a loop clearing a BOOL array stays a loop
// of byte stores instead of becoming a memset, and none is vectorised. In a
// function optimised fully they become accesses of that byte.
void widenBooleanMemory(llvm::Function& function) {
  llvm::Type* flag = llvm::Type::getInt1Ty(function.getContext());
  llvm::Type* byte = llvm::Type::getInt8Ty(function.getContext());
  std::vector<llvm::Instruction*> replaced;
  for (llvm::Instruction& instruction : llvm::instructions(function)) {
    llvm::IRBuilder<> b(&instruction);
    if (auto* load = llvm::dyn_cast<llvm::LoadInst>(&instruction)) {
      if (!load->isSimple() || load->getType() != flag) continue;
      llvm::Value* wide = b.CreateAlignedLoad(byte, load->getPointerOperand(), load->getAlign());
      load->replaceAllUsesWith(b.CreateTrunc(wide, flag));
      replaced.push_back(load);
    } else if (auto* store = llvm::dyn_cast<llvm::StoreInst>(&instruction)) {
      if (!store->isSimple() || store->getValueOperand()->getType() != flag) continue;
      b.CreateAlignedStore(b.CreateZExt(store->getValueOperand(), byte), store->getPointerOperand(), store->getAlign());
      replaced.push_back(store);
    }
  }
  for (llvm::Instruction* instruction : replaced) instruction->eraseFromParent();
}

// A function that loops is not inlined into its callers. It keeps its own
// symbol (other parts and the natives may call it), so each inlined copy
// would be a second optimisation and selection of its loops, which is most
// of what a part costs to compile; and the call it saves is paid once per
// run of the loop, not once per iteration. Calls from the entry function
// (which runs once) into a loop were the usual case.
void keepLoopingFunctionsOutOfLine(llvm::Module& part) {
  for (llvm::Function& function : part) {
    if (function.hasFnAttribute(kOptimizeMark) && PartCompiler::hasLoop(function)) {
      function.addFnAttr(llvm::Attribute::NoInline);
    }
  }
}

// What runs on a part as the JIT compiles it, on its marked functions: for
// a part whose code loops (where programs spend their time) the standard
// optimisation for the JIT's target (inlining within the part, scalar and
// loop passes, vectorisation; it covers the whole function list), for any
// other part the rest of the function list. Then the module list (constant
// merging, interprocedural constant propagation, instruction combining)
// when the unit was marked. Functions compiled without optimisation are
// left as they are and are not inlined anywhere.
//
// A part marked for the cheap tier gets the function list even though it
// loops; a function recompiled hot gets the standard optimisation whatever
// its part. A part of functions that run once gets nothing more.
class CompilePipeline {
public:
  explicit CompilePipeline(llvm::TargetMachine* target)
      : optNone_(false), passBuilder_(target, llvm::PipelineTuningOptions(), std::nullopt, &callbacks_) {
    optNone_.registerCallbacks(callbacks_);
  }

  void run(llvm::Module& part, const PartOptimisation& plan) {
    for (llvm::Function& function : part) {
      if (function.isDeclaration() || function.hasFnAttribute(kOptimizeMark)) continue;
      function.addFnAttr(llvm::Attribute::NoInline);
      function.addFnAttr(llvm::Attribute::OptimizeNone);
    }
    // Code that runs once is compiled as it came from the first passes
    // (constant intrinsic calls folded):
    // the function list cost more to run than it saved the code it made,
    // and no loop calls it (see run_once_functions.h).
    if (plan.kind == PartOptimisation::RunOnce) {
      foldConstantIntrinsicCalls(part);
      return;
    }
    if (!plan.marked && !plan.moduleList) return;
    if (plan.marked && !plan.mathNativesDone) useIntrinsicsForMathNatives(part);
    // A fresh pipeline and fresh analyses for each part: some passes keep
    // state between runs, and nothing may carry over between modules.
    llvm::LoopAnalysisManager loopAnalyses;
    llvm::FunctionAnalysisManager functionAnalyses;
    llvm::CGSCCAnalysisManager cgsccAnalyses;
    llvm::ModuleAnalysisManager moduleAnalyses;
    passBuilder_.registerModuleAnalyses(moduleAnalyses);
    passBuilder_.registerCGSCCAnalyses(cgsccAnalyses);
    passBuilder_.registerFunctionAnalyses(functionAnalyses);
    passBuilder_.registerLoopAnalyses(loopAnalyses);
    passBuilder_.crossRegisterProxies(loopAnalyses, functionAnalyses, cgsccAnalyses, moduleAnalyses);
    llvm::ModulePassManager passes;
    if (plan.marked && plan.kind == PartOptimisation::Standard) {
      keepLoopingFunctionsOutOfLine(part);
      for (llvm::Function& function : part) {
        if (!function.isDeclaration() && function.hasFnAttribute(kOptimizeMark)) widenBooleanMemory(function);
      }
      inlineRecursionOnce(part, [](const llvm::Function& function) {
        return function.hasFnAttribute(kOptimizeMark) && !PartCompiler::hasLoop(function);
      });
      passes = passBuilder_.buildPerModuleDefaultPipeline(llvm::OptimizationLevel::O2);
    } else if (plan.marked) {
      llvm::FunctionPassManager rest;
      rest.addPass(llvm::InstCombinePass());
      rest.addPass(llvm::DCEPass());
      rest.addPass(llvm::DSEPass());
      rest.addPass(llvm::PromotePass());
      rest.addPass(llvm::ReassociatePass());
      rest.addPass(llvm::SimplifyCFGPass());
      // Conditional propagation is now jump threading plus correlated value propagation.
      rest.addPass(llvm::JumpThreadingPass());
      rest.addPass(llvm::CorrelatedValuePropagationPass());
      passes.addPass(llvm::createModuleToFunctionPassAdaptor(std::move(rest)));
    }
    if (plan.moduleList) {
      // Dead type elimination of the module list has no counterpart (types
      // are no longer module state).
      passes.addPass(llvm::ConstantMergePass());
      passes.addPass(llvm::IPSCCPPass());
      passes.addPass(llvm::createModuleToFunctionPassAdaptor(llvm::InstCombinePass()));
    }
    passes.run(part, moduleAnalyses);
  }

private:
  llvm::PassInstrumentationCallbacks callbacks_;
  llvm::OptNoneInstrumentation optNone_;
  llvm::PassBuilder passBuilder_;
};

}  // namespace

bool OptimizationPipelines::marked(const llvm::Function& function) { return function.hasFnAttribute(kOptimizeMark); }

void OptimizationPipelines::setCompileTarget(std::function<llvm::TargetMachine*()> target) {
  compileTarget = std::move(target);
}

OptimizationPipelines::OptimizationPipelines() {
  passBuilder_.registerModuleAnalyses(moduleAnalyses_);
  passBuilder_.registerCGSCCAnalyses(cgsccAnalyses_);
  passBuilder_.registerFunctionAnalyses(functionAnalyses_);
  passBuilder_.registerLoopAnalyses(loopAnalyses_);
  passBuilder_.crossRegisterProxies(loopAnalyses_, functionAnalyses_, cgsccAnalyses_, moduleAnalyses_);
  // The cheap head of the function list; the target data comes with the module.
  firstPasses_.addPass(llvm::SimplifyCFGPass());
  firstPasses_.addPass(llvm::PromotePass());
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

PartOptimisation OptimizationPipelines::planFor(const llvm::Module& part, bool hot) {
  PartOptimisation plan;
  bool allRunOnce = true;
  for (const llvm::Function& function : part) {
    if (function.isDeclaration()) continue;
    if (!runsOnce(function)) allRunOnce = false;
    if (function.hasFnAttribute(kOptimizeMark)) plan.marked = true;
  }
  plan.moduleList = moduleMarked(part);
  if (allRunOnce && !hot) {
    plan.kind = PartOptimisation::RunOnce;
  } else if (hot || (!isCheapTier(part) && PartCompiler::loops(part))) {
    plan.kind = PartOptimisation::Standard;
  } else {
    plan.kind = PartOptimisation::FunctionList;
  }
  return plan;
}

void OptimizationPipelines::optimizeForCompile(llvm::Module& part) { optimizeAs(part, planFor(part, false)); }

void OptimizationPipelines::optimizeAs(llvm::Module& part, const PartOptimisation& plan) {
  static std::mutex busy;
  // Lives to the end of the process.
  static CompilePipeline* pipeline = new CompilePipeline(compileTarget ? compileTarget() : nullptr);
  std::lock_guard hold(busy);
  pipeline->run(part, plan);
}

void OptimizationPipelines::optimizeChunk(llvm::Module& chunk, const PartOptimisation& plan,
                                          llvm::TargetMachine* target) {
  CompilePipeline pipeline(target);
  pipeline.run(chunk, plan);
}

void OptimizationPipelines::prepareChunks(llvm::Module& part, PartOptimisation& plan) {
  if (plan.marked && plan.kind != PartOptimisation::RunOnce) useIntrinsicsForMathNatives(part);
  plan.mathNativesDone = true;
}

void OptimizationPipelines::optimizeHot(llvm::Module& part, llvm::TargetMachine* target) {
  CompilePipeline pipeline(target);
  pipeline.run(part, planFor(part, true));
}

}  // namespace quarix
