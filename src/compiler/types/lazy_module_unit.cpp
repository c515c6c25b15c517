/*
 * Compiles a module piece by piece. Materializing a unit takes the requested definitions, adds
 * what they reach inside the unit and emits a clone with just these; what is left becomes a new
 * unit that answers for the remaining symbols, and the same steps repeat when one of them is
 * requested. Local symbols have to be promoted before a unit is made from the module, because a
 * unit's symbol table leaves out names with local linkage.
 */
#include "compiler/types/lazy_module_unit.h"

#include <map>
#include <vector>

#include <llvm/ADT/SmallPtrSet.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/GlobalAlias.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/Module.h>
#include <llvm/Transforms/Utils/Cloning.h>
#include <llvm/Transforms/Utils/ValueMapper.h>

namespace quarix {
namespace {

// The definitions of one unit that a part needs: the requested ones and,
// transitively, every definition of the unit they refer to.
class PartCollector {
public:
  explicit PartCollector(const std::map<const llvm::GlobalValue*, llvm::orc::SymbolStringPtr>& definitions)
      : definitions_(definitions) {}

  void choose(const llvm::GlobalValue* value) {
    // Globals the unit does not define are ignored. The insertion succeeds once per value, so
    // functions that refer to each other are queued once and close() ends.
    if (definitions_.count(value) != 0 && chosen_.insert(value).second) pending_.push_back(value);
  }

  // Works the queue until nothing new turns up: if f calls g and g reads the variable v, choosing
  // f brings in g, and g brings in v. A callee is a constant operand like any other, so calls need
  // no case of their own. Values chosen after this need another call.
  void close() {
    while (!pending_.empty()) {
      const llvm::GlobalValue* value = pending_.back();
      pending_.pop_back();
      if (const auto* function = llvm::dyn_cast<llvm::Function>(value)) {
        for (const llvm::Instruction& instruction : llvm::instructions(*function)) {
          for (const llvm::Use& operand : instruction.operands()) {
            if (const auto* constant = llvm::dyn_cast<llvm::Constant>(operand.get())) walk(constant);
          }
        }
      } else if (const auto* variable = llvm::dyn_cast<llvm::GlobalVariable>(value)) {
        if (variable->hasInitializer()) walk(variable->getInitializer());
      } else if (const auto* alias = llvm::dyn_cast<llvm::GlobalAlias>(value)) {
        walk(alias->getAliasee());
      }
    }
  }

  bool chosen(const llvm::GlobalValue* value) const { return chosen_.count(value) != 0; }
  size_t size() const { return chosen_.size(); }

private:
  // Constants nest (a GEP of a string literal, an array of function
  // addresses): an explicit stack, each constant seen once.
  void walk(const llvm::Constant* root) {
    std::vector<const llvm::Constant*> stack{root};
    while (!stack.empty()) {
      const llvm::Constant* constant = stack.back();
      stack.pop_back();
      if (!seen_.insert(constant).second) continue;
      // The walk stops at a global: its own body or initializer is read when close() takes it from
      // the queue.
      if (const auto* global = llvm::dyn_cast<llvm::GlobalValue>(constant)) {
        choose(global);
        continue;
      }
      for (const llvm::Use& operand : constant->operands()) {
        if (const auto* inner = llvm::dyn_cast<llvm::Constant>(operand.get())) stack.push_back(inner);
      }
    }
  }

  const std::map<const llvm::GlobalValue*, llvm::orc::SymbolStringPtr>& definitions_;
  llvm::SmallPtrSet<const llvm::GlobalValue*, 32> chosen_;
  llvm::SmallPtrSet<const llvm::Constant*, 32> seen_;
  std::vector<const llvm::GlobalValue*> pending_;
};

}  // namespace

LazyModuleUnit::LazyModuleUnit(llvm::orc::ExecutionSession& session,
                               const llvm::orc::IRSymbolMapper::ManglingOptions& mangling,
                               llvm::orc::ThreadSafeModule module, llvm::orc::IRLayer& base)
    : IRMaterializationUnit(session, mangling, std::move(module)), base_(base) {}

// Makes the unit for what is left after a part. Symbols and definitions are passed in, because a
// fresh scan of the module would also find the definitions already compiled.
LazyModuleUnit::LazyModuleUnit(llvm::orc::ThreadSafeModule module, Interface symbols,
                               SymbolNameToDefinitionMap definitions, llvm::orc::IRLayer& base)
    : IRMaterializationUnit(std::move(module), std::move(symbols), std::move(definitions)), base_(base), split_(true) {}

void LazyModuleUnit::materialize(std::unique_ptr<llvm::orc::MaterializationResponsibility> responsibility) {
  std::map<const llvm::GlobalValue*, llvm::orc::SymbolStringPtr> names;
  for (const auto& [name, value] : SymbolToDefinition) names.emplace(value, name);

  PartCollector part(names);
  for (const llvm::orc::SymbolStringPtr& name : responsibility->getRequestedSymbols()) {
    auto definition = SymbolToDefinition.find(name);
    if (definition != SymbolToDefinition.end()) part.choose(definition->second);
  }
  // The unit's variables go with its first part: every later part refers
  // to the same storage.
  if (!split_) {
    for (const auto& [name, value] : SymbolToDefinition) {
      if (!llvm::isa<llvm::Function>(value)) part.choose(value);
    }
  }
  part.close();

  // Nothing is left over, so the module goes on without a clone. This holds for a first part only:
  // after a split the module still contains the definitions compiled earlier, and emitting it
  // whole would define them twice.
  if (!split_ && part.size() == SymbolToDefinition.size()) {
    base_.emit(std::move(responsibility), std::move(TSM));
    return;
  }

  // The responsibility holds the unit's symbol flags now.
  const llvm::orc::SymbolFlagsMap& flagsOf = responsibility->getSymbols();
  // Gathered before replace() below, which takes the handed-over symbols out of the responsibility
  // and so out of `flagsOf`.
  llvm::orc::SymbolFlagsMap restFlags;
  SymbolNameToDefinitionMap restDefinitions;
  for (const auto& [name, value] : SymbolToDefinition) {
    if (part.chosen(value)) continue;
    restDefinitions.emplace(name, value);
    auto flags = flagsOf.find(name);
    if (flags != flagsOf.end()) restFlags.try_emplace(name, flags->second);
  }

  // Has to come before `TSM` is moved into the rest. Definitions that are not chosen become
  // external declarations in the clone, which the linker later resolves to other parts. The clone
  // shares the module's context and therefore its lock.
  llvm::orc::ThreadSafeModule compiled = TSM.withModuleDo([&](llvm::Module& module) {
    llvm::ValueToValueMapTy map;
    std::unique_ptr<llvm::Module> copy =
        llvm::CloneModule(module, map, [&](const llvm::GlobalValue* value) { return part.chosen(value); });
    return llvm::orc::ThreadSafeModule(std::move(copy), TSM.getContext());
  });

  if (!restFlags.empty()) {
    std::unique_ptr<LazyModuleUnit> rest(
        new LazyModuleUnit(std::move(TSM), Interface(std::move(restFlags), nullptr), std::move(restDefinitions), base_));
    // The rest is handed back before the part is emitted: the responsibility must cover just the
    // symbols the part defines, and emit() takes it away.
    if (llvm::Error error = responsibility->replace(std::move(rest))) {
      responsibility->getExecutionSession().reportError(std::move(error));
      responsibility->failMaterialization();
      return;
    }
  }
  base_.emit(std::move(responsibility), std::move(compiled));
}

void LazyModuleUnit::discard(const llvm::orc::JITDylib&, const llvm::orc::SymbolStringPtr& name) {
  auto definition = SymbolToDefinition.find(name);
  if (definition == SymbolToDefinition.end()) return;
  // A definition elsewhere wins; this one is kept for reading only.
  definition->second->setLinkage(llvm::GlobalValue::AvailableExternallyLinkage);
  // Once erased, the collector no longer knows the definition, so a cloned part only declares it
  // and its references go to the definition that won.
  SymbolToDefinition.erase(definition);
}

// With prefix "u", the values renamed become "u.0", "u.1" and so on in module order; values that
// keep their name use up no number. The prefix must differ between modules linked together, since
// the new names are external.
void promoteLocalSymbols(llvm::Module& module, const std::string& prefix) {
  int count = 0;
  for (llvm::GlobalValue& value : module.global_values()) {
    // A declaration stands for something defined elsewhere and must keep the name it is found by.
    if (value.isDeclaration()) continue;
    if (!value.hasLocalLinkage() && value.hasName()) continue;
    std::string name = prefix;
    name += '.';
    name += std::to_string(count++);
    value.setName(name);
    value.setLinkage(llvm::GlobalValue::ExternalLinkage);
    value.setVisibility(llvm::GlobalValue::HiddenVisibility);
  }
}

}  // namespace quarix
