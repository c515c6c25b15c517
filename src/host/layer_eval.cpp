// Run-time evaluation: script text compiled into an existing layer, in a
// module of its own with a uniquely named entry function, and run once.
#include <memory>
#include <string>

#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/raw_ostream.h>

#include "compiler/grammar/script_parser.h"
#include "compiler/jit/jit.h"
#include "host/foreign_globals.h"
#include "host/guarded_call.h"
#include "host/layer_codegen.h"
#include "host/quarix_layer.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

// True when the module defines more than its entry function: what it
// defines stays in the layer for later evaluations.
bool definesMoreThan(const llvm::Module& module, const llvm::Function& entry) {
  for (const llvm::Function& function : module) {
    if (&function != &entry && !function.isDeclaration()) return true;
  }
  for (const llvm::GlobalVariable& variable : module.globals()) {
    if (!variable.isDeclaration() && !variable.hasLocalLinkage()) return true;
  }
  return false;
}

// Each nested evaluation compiles on the stack of the one that called it:
// a text that evaluates itself would take minutes to run out of stack.
constexpr int kMaxEvaluationDepth = 200;

struct DepthCount {
  explicit DepthCount(int& depth) : depth_(depth) { ++depth_; }
  ~DepthCount() { --depth_; }
  DepthCount(const DepthCount&) = delete;
  DepthCount& operator=(const DepthCount&) = delete;
  int& depth_;
};

}  // namespace

int32_t Layer::eval(const std::string& text) {
  const DepthCount depth(evaluationDepth_);
  if (evaluationDepth_ > kMaxEvaluationDepth) {
    logPrintf(kLogError, "eval: evaluations nested deeper than %d levels; not evaluated.", kMaxEvaluationDepth);
    return -1;
  }
  makeCompiling();
  methodDeclarations.clear();
  eventDeclarations.clear();

  // The tree lives as long as what the unit defines refers to it; a unit
  // that only runs lets it go afterwards.
  auto owned = std::make_unique<ScriptParser>(*this);
  ScriptParser* parser = owned.get();
  const auto retainParser = [this, &owned] {
    ScriptParser* kept = owned.release();
    retainSyntaxTree([kept] { delete kept; });
  };
  SyntaxNode tree = parser->parse(text, "eval");
  if (parser->errorCount() > 0 || tree == nullptr) {
    retainParser();
    logPrintf(kLogError, "%d error(s) detected, can't execute", parser->errorCount() > 0 ? parser->errorCount() : 1);
    return -1;
  }

  const std::string entryName = "eval__i__v." + std::to_string(++evaluationCount_);
  beginModule("eval");
  // The program's own "eval" declaration went to the JIT with its module:
  // each evaluation makes its entry function (int32, no parameters) anew.
  auto* entryType = llvm::FunctionType::get(llvmType(kTypeInt32), {}, false);
  auto* entry = llvm::Function::Create(entryType, llvm::GlobalValue::ExternalLinkage, entryName, module);
  currentClass = nullptr;
  currentFunction = makeValue(evalFunction->code, entry);
  currentSelf = nullptr;
  Jit::instance().builder().SetInsertPoint(llvm::BasicBlock::Create(context(), "entry", entry));

  declareQueuedFunctions(*this);
  layoutPendingClasses(true);
  bool compiled = emitProgramStatements(*this, tree);
  if (compiled) terminateEntryFunction(*this, entry);

  // References to earlier units become declarations before anything looks
  // at the code; only then is it verified and optimised.
  std::string problems;
  llvm::raw_string_ostream problemStream(problems);
  if (!compiled || !bindForeignGlobals(*module) || llvm::verifyModule(*module, &problemStream)) {
    if (!problems.empty()) logPrintf(kLogError, "llvm module didn't verify. %s", problemStream.str().c_str());
    beginModule("");  // the broken unit is dropped, never compiled
    retainParser();
    return -1;
  }
  optimizeFunction(entry);

  // A unit that defines globals or functions stays, and later evaluations
  // refer to it; one that only ran is freed after the run.
  const bool keep = definesMoreThan(*module, *entry);
  if (keep) retainParser();
  ModuleTracker tracker = keep ? submitModuleKeepingOriginal() : submitModule();
  if (!tracker) {
    if (owned) retainParser();
    return -1;
  }
  // Compiled here, run on the window thread: a caller on another thread
  // waits while the pump runs it (with no window, or before it exists, it
  // runs on the calling thread).
  void* compiledEntry = lookupSymbol(entryName);
  auto run = [this, compiledEntry] {
    makeRunning();
    runEntryGuarded(compiledEntry, "eval__i__v");
  };
  if (WindowManager* window = services().find<WindowManager>()) {
    window->runOnWindowThread(run);
  } else {
    run();
  }
  if (!keep) releaseModule(tracker);
  return 0;
}

}  // namespace quarix
