#include "compiler/tiers/recursion_inlining.h"

#include <vector>

#include <llvm/IR/InstIterator.h>
#include <llvm/IR/Instructions.h>
#include <llvm/Transforms/Utils/Cloning.h>
#include <llvm/Transforms/Utils/ValueMapper.h>

namespace quarix {
namespace {

// Instructions of a function whose body is copied into its own calls; the
// copy at most doubles it.
constexpr unsigned kLargestRecursiveFunction = 40;

std::vector<llvm::CallBase*> callsOfItself(llvm::Function& function) {
  std::vector<llvm::CallBase*> calls;
  for (llvm::Instruction& instruction : llvm::instructions(function)) {
    auto* call = llvm::dyn_cast<llvm::CallBase>(&instruction);
    if (call != nullptr && call->getCalledFunction() == &function) calls.push_back(call);
  }
  return calls;
}

}  // namespace

void inlineRecursionOnce(llvm::Module& part, bool (*wanted)(const llvm::Function&)) {
  std::vector<llvm::Function*> recursive;
  for (llvm::Function& function : part) {
    if (function.isDeclaration() || function.isVarArg() || function.callsFunctionThatReturnsTwice()) continue;
    if (!wanted(function)) continue;
    if (function.getInstructionCount() > kLargestRecursiveFunction) continue;
    if (!callsOfItself(function).empty()) recursive.push_back(&function);
  }
  for (llvm::Function* function : recursive) {
    // The copy still calls the original, so after inlining the function
    // calls itself from two levels down.
    llvm::ValueToValueMapTy map;
    llvm::Function* copy = llvm::CloneFunction(function, map);
    for (llvm::CallBase* call : callsOfItself(*function)) {
      call->setCalledFunction(copy);
      llvm::InlineFunctionInfo info;
      if (!llvm::InlineFunction(*call, info).isSuccess()) call->setCalledFunction(function);
    }
    copy->eraseFromParent();
  }
}

}  // namespace quarix
