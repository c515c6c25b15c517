#pragma once
// The process JIT: one LLVM context, one IR builder and one ORC LLJIT for the
// whole process. Each layer gets a JITDylib of its own; each compilation unit
// (a program, an evaluation, a stub) is one module under its own resource
// tracker, so removing the tracker frees exactly that unit's code. A unit's
// functions are compiled when first looked up or linked against, so code a
// program never reaches is never compiled.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <llvm/ExecutionEngine/Orc/Core.h>
#include <llvm/ExecutionEngine/Orc/LLJIT.h>
#include <llvm/IR/DataLayout.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Target/TargetMachine.h>

namespace quarix {

class CodeCache;
class LazyModuleUnit;
class SplitCompileLayer;

// What a `ModuleTracker` holds: the unit's resource tracker in the JIT.
struct JitUnit {
  llvm::orc::ResourceTrackerSP tracker;
};

// The handle of a unit the JIT took; null for one it refused.
inline std::shared_ptr<JitUnit> jitUnitOf(llvm::orc::ResourceTrackerSP tracker) {
  if (!tracker) return nullptr;
  return std::make_shared<JitUnit>(JitUnit{std::move(tracker)});
}

class Jit {
public:
  // Fast instruction selection is on unless the "not-fast" option turns it
  // off (parts that loop get full selection all the same, see
  // PartCompiler); only effective before the first instance() call.
  static void setFastInstructionSelection(bool enabled);
  static bool fastInstructionSelection();
  // The folder of the compiled-code cache (see code_cache.h); empty, the
  // default, for none. Only effective before the first instance() call.
  static void setCodeCacheFolder(const std::string& folder);

  // The process JIT, made on first use; never destroyed.
  static Jit& instance();

  llvm::LLVMContext& context() { return *context_.getContext(); }
  llvm::IRBuilder<>& builder() { return *builder_; }
  const llvm::DataLayout& dataLayout() const { return jit_->getDataLayout(); }
  const llvm::Triple& targetTriple() const { return jit_->getTargetTriple(); }
  llvm::orc::LLJIT& lljit() { return *jit_; }
  // The compiled-code cache; null without one.
  CodeCache* codeCache() { return cache_.get(); }

  // A new, empty module in the process context with the JIT's target.
  std::unique_ptr<llvm::Module> newModule(const std::string& identifier);

  // A dylib for one layer (named "layer<n>"), linked to the process symbols.
  llvm::orc::JITDylib* createLayerDylib();
  void removeLayerDylib(llvm::orc::JITDylib* dylib);

  // Defines `name` in the dylib as the absolute address. False (logged)
  // when the name is already defined there.
  bool defineAbsolute(llvm::orc::JITDylib& dylib, const std::string& name, const void* address);
  // Defines every pair in one step: one definition of the dylib costs about
  // as much as one symbol, and a layer binds hundreds of natives. When some
  // name is already defined there, the others are defined one by one and
  // only the taken ones are refused (logged). The count defined.
  size_t defineAbsolutes(llvm::orc::JITDylib& dylib,
                         const std::vector<std::pair<std::string, const void*>>& symbols);

  // Hands the module to the JIT under a new tracker; null (logged) on failure.
  llvm::orc::ResourceTrackerSP addModule(llvm::orc::JITDylib& dylib, std::unique_ptr<llvm::Module> module);
  // The same for a module its caller keeps: the caller keeps it alive and
  // leaves its code alone until the tracker and the dylib are gone; the JIT
  // only renames its local symbols (to unique hidden external names) and
  // compiles copies of its parts.
  llvm::orc::ResourceTrackerSP addSharedModule(llvm::orc::JITDylib& dylib, llvm::Module& module);
  // Frees the code and data of the unit; false (logged) on failure.
  bool removeModule(const llvm::orc::ResourceTrackerSP& tracker);

  // Address of a symbol, compiling what it needs; null when it is missing.
  void* lookup(llvm::orc::JITDylib& dylib, const std::string& name);

private:
  Jit();
  std::string nextUnitPrefix();
  llvm::orc::ResourceTrackerSP define(llvm::orc::JITDylib& dylib, std::unique_ptr<LazyModuleUnit> unit);

  llvm::orc::ThreadSafeContext context_;
  std::unique_ptr<llvm::IRBuilder<>> builder_;
  std::unique_ptr<CodeCache> cache_;  // null without a cache
  std::unique_ptr<llvm::orc::LLJIT> jit_;
  std::unique_ptr<SplitCompileLayer> split_;  // what units are compiled through
  int layerCount_ = 0;
  int unitCount_ = 0;
};

}  // namespace quarix
