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
// with unique names first, so that parts can refer to them. A module read
// lazily from bitcode has the bodies of a part's functions read when the
// part is built.
//
// A unit of a program the cache keeps whole records, for each part it
// hands on, what it handed on (see part_manifest.h); a later start with the
// same program finds that record and the parts' machine code in the cache,
// and hands on the same parts without building any of them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <llvm/ADT/DenseMap.h>
#include <llvm/ExecutionEngine/Orc/Layer.h>
#include <llvm/ExecutionEngine/Orc/ThreadSafeModule.h>

#include "compiler/cache/code_cache_entry.h"

namespace quarix {

class CodeCache;
struct PartManifest;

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
  // The cache a kept program's unit records its parts in (see
  // part_manifest.h), so that a later start links them without their IR.
  void setCodeCache(CodeCache* cache);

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
    CodeCache* cache = nullptr;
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
  // What was handed on is written to `record` when it is not null; it is
  // reset when a part cannot be taken from the cache later.
  void emitPart(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility,
                std::unique_ptr<llvm::Module> part, std::optional<PartManifest>* record);

  // Makes a part that loops cheap for its first tier; false (reported)
  // when the part can no longer be compiled.
  bool makeFirstTier(llvm::orc::MaterializationResponsibility& responsibility, llvm::Module& part,
                     std::optional<PartManifest>* record);
  // True when the hot versions of a part compiled under `responsibility`
  // can join the unit's tracker.
  bool tiersUnderUnitTracker(llvm::orc::MaterializationResponsibility& responsibility) const;
  // Marks the part with its identity when the unit has one; the identity.
  std::string markIdentity(llvm::Module& part, llvm::StringRef kind) const;

  // The key of this materialisation's manifest; none when the unit keeps
  // none (not a kept program's, no cache, or an owned module).
  std::optional<CodeCacheKey> manifestKey(const llvm::orc::MaterializationResponsibility& responsibility) const;
  // Hands on the parts a stored manifest lists, each as a module holding
  // only its identity, when every one's machine code is in the cache; false
  // (with `responsibility` untouched) otherwise.
  bool replayManifest(const CodeCacheKey& key,
                      std::unique_ptr<llvm::orc::MaterializationResponsibility>& responsibility);
  // A module standing for a part whose machine code the cache holds.
  std::unique_ptr<llvm::Module> placeholderPart(const std::string& identity) const;
  // Replaces the definitions not in `chosen` by a unit of their own; false
  // (reported, failed) when that cannot be done.
  bool leaveTheRest(llvm::orc::MaterializationResponsibility& responsibility,
                    const std::function<bool(const llvm::GlobalValue*)>& chosen);

  std::shared_ptr<Source> source_;
  Definitions definitions_;  // not yet compiled
  llvm::orc::IRLayer& base_;
};

// Gives every local symbol of the module a unique external, hidden name
// ("<prefix>.<n>"), so that parts compiled apart can refer to it.
void promoteLocalSymbols(llvm::Module& module, const std::string& prefix);

}  // namespace quarix
