/*
 * Splits a part into the code its loops can reach and the code they cannot. functionsRunOnce seeds
 * a worklist with the functions that loop or call themselves directly, spreads along their calls,
 * and returns the wanted definitions it never reached. takeRunOnceFunctions marks those and hands
 * them to moveFunctions; runsOnce later reads the mark.
 */
#include "compiler/tiers/run_once_functions.h"

#include <llvm/ADT/SmallPtrSet.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/Instructions.h>
#include "compiler/tiers/part_builder.h"
#include "compiler/tiers/part_compiler.h"

namespace quarix {
namespace {

// What marks a function moved out of its part because it runs once.
constexpr const char* kRunOnceMark = "quarix-run-once";

bool callsItself(const llvm::Function& function) {
  for (const llvm::Instruction& instruction : llvm::instructions(function)) {
    const auto* call = llvm::dyn_cast<llvm::CallBase>(&instruction);
    if (call != nullptr && call->getCalledFunction() == &function) return true;
  }
  return false;
}

// Used other than as the callee of a direct call: stored, passed, compared.
bool addressTaken(const llvm::Function& function) {
  for (const llvm::Use& use : function.uses()) {
    const auto* call = llvm::dyn_cast<llvm::CallBase>(use.getUser());
    // A use in a constant has no call as its user and counts too. In f(f) the callee use passes,
    // but the argument use makes the address taken.
    if (call == nullptr || !call->isCallee(&use)) return true;
  }
  return false;
}

}  // namespace

std::vector<llvm::Function*> functionsRunOnce(llvm::Module& part, bool (*wanted)(const llvm::Function&)) {
  // The functions a loop can reach: those that loop, then what they call.
  llvm::SmallPtrSet<const llvm::Function*, 32> inLoops;
  std::vector<const llvm::Function*> pending;
  for (const llvm::Function& function : part) {
    if (function.isDeclaration()) continue;
    if (PartCompiler::hasLoop(function) || callsItself(function)) {
      inLoops.insert(&function);
      pending.push_back(&function);
    }
  }
  bool callsThroughPointers = false;
  // If main calls setup and run, and run loops over step, then run is the seed, step is added, and
  // main and setup are left over.
  while (!pending.empty()) {
    const llvm::Function* function = pending.back();
    pending.pop_back();
    for (const llvm::Instruction& instruction : llvm::instructions(*function)) {
      const auto* call = llvm::dyn_cast<llvm::CallBase>(&instruction);
      // Inline assembly has no called function either, so without this it would pass for a call
      // through a pointer.
      if (call == nullptr || call->isInlineAsm()) continue;
      const llvm::Function* callee = call->getCalledFunction();
      if (callee == nullptr) {
        // One scan is enough: the part does not change here, so a second would add nothing.
        if (!callsThroughPointers) {
          callsThroughPointers = true;
          for (const llvm::Function& other : part) {
            if (!other.isDeclaration() && addressTaken(other) && inLoops.insert(&other).second) {
              pending.push_back(&other);
            }
          }
        }
        continue;
      }
      // Only a first insertion is queued, so cycles of calls end.
      if (!callee->isDeclaration() && inLoops.insert(callee).second) pending.push_back(callee);
    }
  }
  std::vector<llvm::Function*> once;
  for (llvm::Function& function : part) {
    // An unwanted function still spreads reach above; it is only kept out of the result.
    if (function.isDeclaration() || inLoops.count(&function) != 0 || !wanted(function)) continue;
    once.push_back(&function);
  }
  return once;
}

std::unique_ptr<llvm::Module> takeRunOnceFunctions(llvm::Module& part) {
  if (!PartCompiler::loops(part)) return nullptr;
  // Only definitions that make a symbol of their own can live apart.
  const std::vector<llvm::Function*> once = functionsRunOnce(part, [](const llvm::Function& function) {
    return !function.hasLocalLinkage() && !function.hasAvailableExternallyLinkage() && function.hasName();
  });
  if (once.empty()) return nullptr;
  for (llvm::Function* function : once) function->addFnAttr(kRunOnceMark);
  return moveFunctions(part, once);
}

bool runsOnce(const llvm::Function& function) { return function.hasFnAttribute(kRunOnceMark); }

}  // namespace quarix
