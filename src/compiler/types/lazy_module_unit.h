#pragma once
// A compilation unit handed to the JIT whole but compiled in parts: when a
// symbol of the unit is first looked up (by the host, or by the linker for
// code being linked), only that symbol's definition and what it references
// inside the unit are compiled; the rest stays IR until it is wanted. Code
// that is never reached is never compiled. Calls stay direct: references
// between parts are resolved by the linker, with no stubs in between.
//
// The module's local symbols must have been made external (hidden) with
// unique names first (promoteLocalSymbols), so parts can refer to them.

#include <cstdint>
#include <string>

#include <llvm/ExecutionEngine/Orc/Layer.h>

namespace quarix {

class LazyModuleUnit : public llvm::orc::IRMaterializationUnit {
public:
  LazyModuleUnit(llvm::orc::ExecutionSession& session, const llvm::orc::IRSymbolMapper::ManglingOptions& mangling,
                 llvm::orc::ThreadSafeModule module, llvm::orc::IRLayer& base);

  void materialize(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility) override;

private:
  // What is left of a unit after a part was compiled: the same module, the
  // symbols not yet compiled.
  LazyModuleUnit(llvm::orc::ThreadSafeModule module, Interface symbols, SymbolNameToDefinitionMap definitions,
                 llvm::orc::IRLayer& base);

  void discard(const llvm::orc::JITDylib& dylib, const llvm::orc::SymbolStringPtr& name) override;

  llvm::orc::IRLayer& base_;
  // True once a part was compiled from the module: the whole module can no
  // longer be handed over as it is.
  bool split_ = false;
};

// Gives every local symbol of the module a unique external, hidden name
// ("<prefix>.<n>"), so that parts compiled apart can refer to it.
void promoteLocalSymbols(llvm::Module& module, const std::string& prefix);

}  // namespace quarix
