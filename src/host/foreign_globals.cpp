#include "host/foreign_globals.h"

#include <llvm/IR/Constants.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Module.h>
#include <llvm/Transforms/Utils/ValueMapper.h>

#include "support/log.h"

namespace quarix {
namespace {

// The stand-in in `module` for a global of another module.
llvm::GlobalValue* standIn(llvm::Module& module, llvm::GlobalValue& foreign) {
  if (auto* function = llvm::dyn_cast<llvm::Function>(&foreign)) {
    // A function of this name that the module already has is used again, so it is not declared
    // twice.
    llvm::FunctionCallee callee = module.getOrInsertFunction(function->getName(), function->getFunctionType(),
                                                             function->getAttributes());
    return llvm::cast<llvm::GlobalValue>(callee.getCallee());
  }
  auto* variable = llvm::dyn_cast<llvm::GlobalVariable>(&foreign);
  if (variable == nullptr) return nullptr;
  if (variable->hasLocalLinkage()) {
    // Only constants can be copied; anything else would split one variable in two.
    if (!variable->isConstant() || !variable->hasInitializer()) return nullptr;
    return new llvm::GlobalVariable(module, variable->getValueType(), true, variable->getLinkage(),
                                    variable->getInitializer(), variable->getName());
  }
  // Without an initializer this is only a declaration; the name ties it to the storage in the
  // other module.
  return new llvm::GlobalVariable(module, variable->getValueType(), variable->isConstant(),
                                  llvm::GlobalValue::ExternalLinkage, nullptr, variable->getName());
}

// Descends through operands because a global can sit inside a constant expression: for an element
// address in a foreign array, the array is found one level down. `seen` ends repeated visits.
void collectForeign(llvm::Module& module, llvm::Constant* constant, llvm::ValueToValueMapTy& map, bool& ok,
                    std::vector<llvm::Constant*>& seen) {
  if (std::find(seen.begin(), seen.end(), constant) != seen.end()) return;
  seen.push_back(constant);
  if (auto* global = llvm::dyn_cast<llvm::GlobalValue>(constant)) {
    if (global->getParent() == &module || map.count(global)) return;
    llvm::GlobalValue* local = standIn(module, *global);
    if (local == nullptr) {
      logPrintf(kLogError, "the evaluation refers to '%s', which cannot be reached from new code.",
                global->getName().str().c_str());
      // The walk goes on after a failure, so each unreachable global gets its own log line, once.
      ok = false;
      return;
    }
    map[global] = local;
    return;
  }
  for (llvm::Use& operand : constant->operands()) {
    if (auto* inner = llvm::dyn_cast<llvm::Constant>(operand.get())) collectForeign(module, inner, map, ok, seen);
  }
}

}  // namespace

bool bindForeignGlobals(llvm::Module& module) {
  llvm::ValueToValueMapTy map;
  std::vector<llvm::Constant*> seen;
  bool ok = true;
  std::vector<llvm::Instruction*> instructions;
  for (llvm::Function& function : module) {
    for (llvm::BasicBlock& block : function) {
      for (llvm::Instruction& instruction : block) {
        instructions.push_back(&instruction);
        for (llvm::Use& operand : instruction.operands()) {
          if (auto* constant = llvm::dyn_cast<llvm::Constant>(operand.get())) collectForeign(module, constant, map, ok, seen);
        }
      }
    }
  }
  if (!ok || map.empty()) return ok;
  for (llvm::Instruction* instruction : instructions) {
    // Instructions and arguments are not in the map; the flag lets them stay as they are instead
    // of counting as missing.
    llvm::RemapInstruction(instruction, map, llvm::RF_IgnoreMissingLocals);
  }
  return true;
}

}  // namespace quarix
