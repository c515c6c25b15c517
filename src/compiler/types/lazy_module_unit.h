#pragma once
// A compilation unit handed to the JIT whole but compiled in parts: when a
// symbol of the unit is first looked up (by the host, or by the linker for
// code being linked), only that symbol's definition and what it references
// inside the unit are compiled; the rest stays IR until it is wanted. Code
// that is never reached is never compiled. Calls stay direct: references
// between parts are resolved by the linker, with no stubs in between.
//
// The unit either owns its module or borrows one whose owner keeps it alive
// (and unchanged) at least as long as the unit; a borrowed module is only
// read, each part being a copy of just its definitions (see part_builder.h). Local symbols are made external (hidden)
// with unique names first, so that parts can refer to them.

#include <map>
#include <memory>
#include <string>

#include <llvm/ADT/DenseMap.h>
#include <llvm/ExecutionEngine/Orc/Layer.h>
#include <llvm/ExecutionEngine/Orc/ThreadSafeModule.h>

namespace quarix {

class LazyModuleUnit : public llvm::orc::MaterializationUnit {
public:
  // `prefix` names the promoted local symbols ("<prefix>.<n>").
  static std::unique_ptr<LazyModuleUnit> owning(llvm::orc::ExecutionSession& session,
                                                std::unique_ptr<llvm::Module> module,
                                                llvm::orc::ThreadSafeContext context, const std::string& prefix,
                                                llvm::orc::IRLayer& base);
  static std::unique_ptr<LazyModuleUnit> borrowing(llvm::orc::ExecutionSession& session, llvm::Module& module,
                                                   llvm::orc::ThreadSafeContext context, const std::string& prefix,
                                                   llvm::orc::IRLayer& base);

  // The tracker the unit is defined under: the optimised versions of its
  // functions that run hot go there too (see tiering.h).
  void setTracker(llvm::orc::ResourceTrackerSP tracker);

  llvm::StringRef getName() const override;
  void materialize(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility) override;

private:
  // The module shared by a unit and what is left of it after each part.
  struct Source {
    std::unique_ptr<llvm::Module> owned;  // null when borrowed
    llvm::Module* module = nullptr;
    llvm::orc::ThreadSafeContext context;
    std::string name;
    bool variablesPlaced = false;  // the first part took the variables
    bool partsTaken = false;       // a part was compiled or a definition dropped
    llvm::orc::ResourceTrackerSP tracker;
    // For a unit of a program the cache keeps whole: its key and the unit's
    // prefix, which begin each part's identity (empty otherwise).
    std::string identity;
    // Made once for the unit: each definition's symbol, and every global's
    // place in the module (parts list their definitions in that order).
    llvm::DenseMap<const llvm::GlobalValue*, llvm::orc::SymbolStringPtr> symbols;
    llvm::DenseMap<const llvm::GlobalValue*, unsigned> places;
  };
  using Definitions = std::map<llvm::orc::SymbolStringPtr, llvm::GlobalValue*>;

  LazyModuleUnit(Interface symbols, std::shared_ptr<Source> source, Definitions definitions,
                 llvm::orc::IRLayer& base);
  static std::unique_ptr<LazyModuleUnit> make(llvm::orc::ExecutionSession& session, std::shared_ptr<Source> source,
                                              const std::string& prefix, llvm::orc::IRLayer& base);

  void discard(const llvm::orc::JITDylib& dylib, const llvm::orc::SymbolStringPtr& name) override;
  // Hands a part to the base layer: its code outside loops as a part of its
  // own (see run_once_functions.h), the rest as it is or, with tiers, made
  // cheap first.
  void emitPart(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
                std::unique_ptr<llvm::Module> part);

  // Makes a part that loops cheap for its first tier; false (reported)
  // when the part can no longer be compiled.
  bool makeFirstTier(llvm::orc::MaterializationResponsibility& responsibility, llvm::Module& part);
  // Marks the part with its identity when the unit has one.
  void markIdentity(llvm::Module& part, llvm::StringRef kind) const;

  std::shared_ptr<Source> source_;
  Definitions definitions_;  // not yet compiled
  llvm::orc::IRLayer& base_;
};

// Gives every local symbol of the module a unique external, hidden name
// ("<prefix>.<n>"), so that parts compiled apart can refer to it.
void promoteLocalSymbols(llvm::Module& module, const std::string& prefix);

}  // namespace quarix
