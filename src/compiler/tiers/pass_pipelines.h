#pragma once
// The optimisation pipelines of a layer on the new pass manager: one run on
// each finished function, one on the whole module after code generation.
//
// Most of the work waits for the JIT: when a function is finished only the
// cheap first passes run (the CFG is simplified and locals are promoted to
// registers) and the function is marked; the module run only marks the
// module. Each part of a unit the JIT compiles is then optimised for the
// JIT's target (optimizeForCompile): the standard pipeline on the marked
// functions, followed by the module list when the unit was marked.
// Functions that are never reached are never optimised, and compiling a
// program stays fast.

#include <functional>

#include <llvm/IR/PassManager.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Target/TargetMachine.h>

namespace quarix {

// What optimisation a part gets, decided on the whole part (see
// OptimizationPipelines::planFor).
struct PartOptimisation {
  enum Kind {
    RunOnce,       // constant intrinsic calls folded, nothing more
    FunctionList,  // the function list on the marked functions
    Standard,      // the standard pipeline, inlining within the part
  };
  Kind kind = FunctionList;
  bool marked = false;      // some function was marked for optimisation
  bool moduleList = false;  // the unit was marked for the module list
  bool mathNativesDone = false;  // see prepareChunks
  // True when the part may be optimised in chunks with the same result
  // as whole: every pass then works within one function (the module
  // list's constant merging and constant propagation only reach symbols
  // of local linkage, and a part has none by then; the constants other
  // chunks define are given to each chunk, see split_compile_layer.h).
  bool functionLocal() const { return kind != Standard; }
};

class OptimizationPipelines {
public:
  OptimizationPipelines();
  OptimizationPipelines(const OptimizationPipelines&) = delete;
  OptimizationPipelines& operator=(const OptimizationPipelines&) = delete;

  // The first passes now; the function is marked for the rest.
  void runOnFunction(llvm::Function& function);
  // Marks the module: its parts get the module list when compiled.
  void runOnModule(llvm::Module& module);

  // What the JIT runs on a part before compiling it. Safe to call from any
  // thread; parts are optimised one at a time.
  static void optimizeForCompile(llvm::Module& part);
  // The same in two steps: the plan for the whole part, and the plan
  // carried out on the part or, when functionLocal(), on a chunk of it.
  // optimizeChunk runs beside the others with `target`, the calling
  // thread's own.
  static PartOptimisation planFor(const llvm::Module& part, bool hot);
  static void optimizeAs(llvm::Module& part, const PartOptimisation& plan);
  static void optimizeChunk(llvm::Module& chunk, const PartOptimisation& plan, llvm::TargetMachine* target);
  // What the plan does to the whole module rather than to each function,
  // done on the whole part before it is cut into chunks (a chunk sees only
  // its own definitions of the natives).
  static void prepareChunks(llvm::Module& part, PartOptimisation& plan);
  // The optimisation of a function recompiled because it runs hot (see
  // tiered_functions.h): the standard pipeline, tuned for `target`, which
  // belongs to the calling thread. Runs beside optimizeForCompile.
  static void optimizeHot(llvm::Module& part, llvm::TargetMachine* target);
  // True when the function was marked for the optimisation that waits.
  static bool marked(const llvm::Function& function);
  // The mark's attribute name.
  static constexpr const char* kOptimizeMarkName = "quarix-optimize";
  // Where the target the compile-time optimisation tunes for comes from;
  // set by the JIT before it compiles anything, asked when the first part
  // is optimised (a start whose parts all come from the code cache makes
  // no machine).
  static void setCompileTarget(std::function<llvm::TargetMachine*()> target);

private:
  llvm::LoopAnalysisManager loopAnalyses_;
  llvm::FunctionAnalysisManager functionAnalyses_;
  llvm::CGSCCAnalysisManager cgsccAnalyses_;
  llvm::ModuleAnalysisManager moduleAnalyses_;
  llvm::PassBuilder passBuilder_;
  llvm::FunctionPassManager firstPasses_;
};

}  // namespace quarix
