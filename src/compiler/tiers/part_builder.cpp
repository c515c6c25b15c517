#include "compiler/tiers/part_builder.h"

#include <algorithm>

#include <llvm/ADT/SmallVector.h>
#include <llvm/IR/Comdat.h>
#include <llvm/IR/GlobalAlias.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/Metadata.h>
#include <llvm/Transforms/Utils/Cloning.h>
#include <llvm/Transforms/Utils/ValueMapper.h>

namespace quarix {
namespace {

// An empty module that compiles like `source`: same name, target and
// module-level assembly.
std::unique_ptr<llvm::Module> emptyLike(const llvm::Module& source) {
  auto part = std::make_unique<llvm::Module>(source.getModuleIdentifier(), source.getContext());
  part->setSourceFileName(source.getSourceFileName());
  part->setDataLayout(source.getDataLayout());
  part->setTargetTriple(source.getTargetTriple());
  part->setModuleInlineAsm(source.getModuleInlineAsm());
  part->IsNewDbgInfoFormat = source.IsNewDbgInfoFormat;
  return part;
}

void copyComdat(llvm::GlobalObject& to, const llvm::GlobalObject& from) {
  const llvm::Comdat* comdat = from.getComdat();
  if (comdat == nullptr) return;
  llvm::Comdat* made = to.getParent()->getOrInsertComdat(comdat->getName());
  made->setSelectionKind(comdat->getSelectionKind());
  to.setComdat(made);
}

// An empty function or variable in `part` like `value`, under the same
// name, with the given linkage; null for anything else.
llvm::GlobalObject* bodilessCopy(llvm::Module& part, const llvm::GlobalValue& value,
                                 llvm::GlobalValue::LinkageTypes linkage) {
  if (const auto* function = llvm::dyn_cast<llvm::Function>(&value)) {
    llvm::Function* made = llvm::Function::Create(function->getFunctionType(), linkage,
                                                  function->getAddressSpace(), function->getName(), &part);
    made->copyAttributesFrom(function);
    return made;
  }
  if (const auto* variable = llvm::dyn_cast<llvm::GlobalVariable>(&value)) {
    auto* made = new llvm::GlobalVariable(part, variable->getValueType(), variable->isConstant(), linkage, nullptr,
                                          variable->getName(), nullptr, variable->getThreadLocalMode(),
                                          variable->getAddressSpace());
    made->copyAttributesFrom(variable);
    return made;
  }
  return nullptr;
}

// The empty counterpart of a definition in `part`, under the same name.
llvm::GlobalValue* shellOf(llvm::Module& part, const llvm::GlobalValue& value) {
  if (const auto* alias = llvm::dyn_cast<llvm::GlobalAlias>(&value)) {
    llvm::GlobalAlias* made = llvm::GlobalAlias::create(alias->getValueType(), alias->getAddressSpace(),
                                                        alias->getLinkage(), alias->getName(), &part);
    made->copyAttributesFrom(alias);
    return made;
  }
  return bodilessCopy(part, value, value.getLinkage());
}

// Declarations in the part for the globals of the source its code refers
// to, made as the mapping of that code meets them. A definition left
// behind is declared with external linkage; a declaration keeps its own
// (an extern_weak one stays weak).
class Declarer final : public llvm::ValueMaterializer {
public:
  explicit Declarer(llvm::Module& part) : part_(part) {}

  llvm::Value* materialize(llvm::Value* value) override {
    auto* global = llvm::dyn_cast<llvm::GlobalValue>(value);
    if (global == nullptr || global->getParent() == &part_) return nullptr;
    llvm::GlobalValue* made = declare(*global);
    if (made != nullptr) made_.emplace_back(global, made);
    return made;
  }

  // Declarations carry the metadata of what they declare; copying it may
  // declare more, so this runs until nothing new was made.
  void copyMetadata(llvm::ValueToValueMapTy& map) {
    for (size_t done = 0; done < made_.size(); ++done) {
      const auto* from = llvm::dyn_cast<llvm::GlobalObject>(made_[done].first);
      auto* to = llvm::dyn_cast<llvm::GlobalObject>(made_[done].second);
      if (from == nullptr || to == nullptr || !from->hasMetadata()) continue;
      // A function whose body stayed behind is declared bare.
      if (llvm::isa<llvm::Function>(from) && !from->isDeclaration()) continue;
      llvm::SmallVector<std::pair<unsigned, llvm::MDNode*>, 1> attached;
      from->getAllMetadata(attached);
      for (const auto& [kind, node] : attached) to->addMetadata(kind, *llvm::MapMetadata(node, map, llvm::RF_None, nullptr, this));
    }
  }

private:
  llvm::GlobalValue::LinkageTypes linkageOf(const llvm::GlobalValue& global) const {
    return global.isDeclaration() ? global.getLinkage() : llvm::GlobalValue::ExternalLinkage;
  }

  llvm::GlobalValue* declare(const llvm::GlobalValue& global) {
    if (llvm::GlobalObject* made = bodilessCopy(part_, global, linkageOf(global))) {
      // A declaration has no personality (its body stayed behind) and a
      // left-behind definition's group is not the part's.
      if (auto* function = llvm::dyn_cast<llvm::Function>(made)) function->setPersonalityFn(nullptr);
      if (llvm::isa<llvm::GlobalVariable>(made) && !global.isDeclaration()) made->setComdat(nullptr);
      return made;
    }
    if (const auto* alias = llvm::dyn_cast<llvm::GlobalAlias>(&global)) {
      // An alias cannot be declared: what it stands for is.
      if (auto* type = llvm::dyn_cast<llvm::FunctionType>(alias->getValueType())) {
        return llvm::Function::Create(type, llvm::GlobalValue::ExternalLinkage, alias->getAddressSpace(),
                                      alias->getName(), &part_);
      }
      return new llvm::GlobalVariable(part_, alias->getValueType(), false, llvm::GlobalValue::ExternalLinkage,
                                      nullptr, alias->getName(), nullptr, alias->getThreadLocalMode(),
                                      alias->getAddressSpace());
    }
    return nullptr;
  }

  llvm::Module& part_;
  std::vector<std::pair<const llvm::GlobalValue*, llvm::GlobalValue*>> made_;
};

void copyNamedMetadata(const llvm::Module& source, llvm::Module& part, llvm::ValueToValueMapTy& map,
                       Declarer& declarer) {
  for (const llvm::NamedMDNode& node : source.named_metadata()) {
    llvm::NamedMDNode* made = part.getOrInsertNamedMetadata(node.getName());
    for (const llvm::MDNode* operand : node.operands()) {
      made->addOperand(llvm::MapMetadata(operand, map, llvm::RF_None, nullptr, &declarer));
    }
  }
}

// How many values copying `definitions` is likely to map: each definition
// and each argument, block and instruction of a function, and a quarter more
// for the constants and declarations met on the way. A map made this large at
// once seldom grows; growing it moves every value handle it holds (an eighth
// of the instructions of copying a large program's first part). Sized by the
// part, not by its source: a part of one small function gets a small map.
unsigned valuesCopied(const std::vector<const llvm::GlobalValue*>& definitions) {
  size_t count = definitions.size();
  for (const llvm::GlobalValue* definition : definitions) {
    const auto* function = llvm::dyn_cast<llvm::Function>(definition);
    if (function == nullptr) continue;
    count += function->arg_size() + function->size() + function->getInstructionCount();
  }
  return static_cast<unsigned>(std::min<size_t>(count + count / 4, 1u << 30));
}

}  // namespace

std::unique_ptr<llvm::Module> copyDefinitions(const llvm::Module& source,
                                              const std::vector<const llvm::GlobalValue*>& definitions) {
  std::unique_ptr<llvm::Module> part = emptyLike(source);
  llvm::ValueToValueMapTy map(valuesCopied(definitions));
  Declarer declarer(*part);
  // Every definition exists before any code is copied, so that references
  // between them stay inside the part.
  for (const llvm::GlobalValue* definition : definitions) {
    if (llvm::GlobalValue* shell = shellOf(*part, *definition)) map[definition] = shell;
  }
  for (const llvm::GlobalValue* definition : definitions) {
    const auto* variable = llvm::dyn_cast<llvm::GlobalVariable>(definition);
    if (variable == nullptr) continue;
    auto* made = llvm::cast<llvm::GlobalVariable>(map[variable]);
    llvm::SmallVector<std::pair<unsigned, llvm::MDNode*>, 1> attached;
    variable->getAllMetadata(attached);
    for (const auto& [kind, node] : attached) {
      made->addMetadata(kind, *llvm::MapMetadata(node, map, llvm::RF_None, nullptr, &declarer));
    }
    if (variable->hasInitializer()) {
      made->setInitializer(llvm::MapValue(variable->getInitializer(), map, llvm::RF_None, nullptr, &declarer));
    }
    copyComdat(*made, *variable);
  }
  for (const llvm::GlobalValue* definition : definitions) {
    const auto* function = llvm::dyn_cast<llvm::Function>(definition);
    if (function == nullptr) continue;
    auto* made = llvm::cast<llvm::Function>(map[function]);
    auto argument = made->arg_begin();
    for (const llvm::Argument& original : function->args()) {
      argument->setName(original.getName());
      map[&original] = &*argument++;
    }
    llvm::SmallVector<llvm::ReturnInst*, 8> returns;
    llvm::CloneFunctionInto(made, function, map, llvm::CloneFunctionChangeType::ClonedModule, returns, "", nullptr,
                            nullptr, &declarer);
    if (function->hasPersonalityFn()) {
      made->setPersonalityFn(llvm::MapValue(function->getPersonalityFn(), map, llvm::RF_None, nullptr, &declarer));
    }
    copyComdat(*made, *function);
  }
  for (const llvm::GlobalValue* definition : definitions) {
    const auto* alias = llvm::dyn_cast<llvm::GlobalAlias>(definition);
    if (alias == nullptr || alias->getAliasee() == nullptr) continue;
    llvm::cast<llvm::GlobalAlias>(map[alias])->setAliasee(
        llvm::MapValue(alias->getAliasee(), map, llvm::RF_None, nullptr, &declarer));
  }
  copyNamedMetadata(source, *part, map, declarer);
  declarer.copyMetadata(map);
  return part;
}

std::unique_ptr<llvm::Module> moveFunctions(llvm::Module& source, const std::vector<llvm::Function*>& functions) {
  std::unique_ptr<llvm::Module> part = emptyLike(source);
  llvm::ValueToValueMapTy map;
  // Each function leaves a declaration in its place: every use in the
  // source (moved bodies included, for now) calls it instead.
  for (llvm::Function* function : functions) {
    llvm::Function* left = llvm::Function::Create(function->getFunctionType(), llvm::GlobalValue::ExternalLinkage,
                                                  function->getAddressSpace(), "");
    source.getFunctionList().insert(function->getIterator(), left);
    left->copyAttributesFrom(function);
    left->setPersonalityFn(nullptr);
    left->setComdat(nullptr);
    function->replaceAllUsesWith(left);
    const std::string name = function->getName().str();
    function->removeFromParent();
    left->setName(name);
    part->getFunctionList().push_back(function);
    map[left] = function;
  }
  // A moved function still names the source's comdat: the part gets its own of the same name.
  for (llvm::Function* function : functions) copyComdat(*function, *function);
  Declarer declarer(*part);
  for (llvm::Function* function : functions) {
    llvm::RemapFunction(*function, map, llvm::RF_IgnoreMissingLocals, nullptr, &declarer);
  }
  copyNamedMetadata(source, *part, map, declarer);
  declarer.copyMetadata(map);
  return part;
}

}  // namespace quarix
