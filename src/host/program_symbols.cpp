#include "host/program_symbols.h"

#include <llvm/IR/Function.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/InlineAsm.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Module.h>

#include "compiler/codegen/types.h"
#include "support/log.h"

namespace quarix {
namespace {

void refuse(const llvm::Module& module, const std::string& what) {
  logPrintf(kLogError, "%s: the compiled program uses %s, which this engine does not provide; not run.",
            module.getModuleIdentifier().c_str(), what.c_str());
}

// The records describing the program's types name every declared function;
// they are dropped before the code is compiled, so they bind nothing.
constexpr const char* kMetadataSection = "quarix2.metadata";

// Whether code (an instruction, or a global's initial value outside the
// records) refers to the value, directly or through constants.
bool usedByCode(const llvm::Value& value, int depth = 0) {
  if (depth > 16) return true;  // be safe with deep constant nests
  for (const llvm::User* user : value.users()) {
    if (llvm::isa<llvm::Instruction>(user)) return true;
    if (const auto* global = llvm::dyn_cast<llvm::GlobalVariable>(user)) {
      if (global->getSection() != kMetadataSection) return true;
      continue;
    }
    if (llvm::isa<llvm::Constant>(user) && usedByCode(*user, depth + 1)) return true;
  }
  return false;
}

bool carriesInlineAssembly(const llvm::Function& function) {
  for (const llvm::Instruction& instruction : llvm::instructions(function)) {
    const auto* call = llvm::dyn_cast<llvm::CallBase>(&instruction);
    if (call != nullptr && call->isInlineAsm()) return true;
  }
  return false;
}

}  // namespace

bool usesOnlyLayerSymbols(const llvm::Module& module, const Types& layer) {
  if (!module.getModuleInlineAsm().empty()) {
    refuse(module, "module-level assembly");
    return false;
  }
  for (const llvm::Function& function : module) {
    if (function.isIntrinsic()) continue;
    if (function.isDeclaration()) {
      if (usedByCode(function) && !layer.bindsSymbol(function.getName().str())) {
        refuse(module, "the symbol '" + function.getName().str() + "'");
        return false;
      }
      continue;
    }
    if (carriesInlineAssembly(function)) {
      refuse(module, "inline assembly in '" + function.getName().str() + "'");
      return false;
    }
  }
  for (const llvm::GlobalVariable& global : module.globals()) {
    if (global.isDeclaration() && usedByCode(global) && !layer.bindsSymbol(global.getName().str())) {
      refuse(module, "the symbol '" + global.getName().str() + "'");
      return false;
    }
  }
  if (!module.alias_empty() || !module.ifunc_empty()) {
    refuse(module, "an alias or an indirect function");
    return false;
  }
  return true;
}

}  // namespace quarix
