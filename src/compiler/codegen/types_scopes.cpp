// Types: the macro table, the global symbol table, name lookup through the
// scope stack, the literal cache, statement temporaries and the move of a
// written parameter into a local variable.
#include <llvm/IR/Argument.h>
#include <llvm/IR/Constants.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Instructions.h>

#include "compiler/jit/jit.h"
#include "script/name_table.h"
#include "compiler/codegen/types.h"

namespace quarix {
namespace {

// Newest entry of `id` in a symbol list, or null.
TypedValue* findNewest(const std::vector<ScopedSymbol>& symbols, int32_t id) {
  for (auto entry = symbols.rbegin(); entry != symbols.rend(); ++entry) {
    if (entry->nameId == id) return entry->value;
  }
  return nullptr;
}

// The function that owns an instruction, argument or block; null for
// constants and globals, which every function may use.
const llvm::Function* owningFunction(const llvm::Value* value) {
  if (const auto* instruction = llvm::dyn_cast<llvm::Instruction>(value)) return instruction->getFunction();
  if (const auto* argument = llvm::dyn_cast<llvm::Argument>(value)) return argument->getParent();
  if (const auto* block = llvm::dyn_cast<llvm::BasicBlock>(value)) return block->getParent();
  return nullptr;
}

const llvm::Function* functionBeingEmitted() {
  const llvm::BasicBlock* block = Jit::instance().builder().GetInsertBlock();
  return block == nullptr ? nullptr : block->getParent();
}

bool visibleIn(const TypedValue* value, const llvm::Function* function) {
  if (value == nullptr || value->value == nullptr || function == nullptr) return true;
  const llvm::Function* owner = owningFunction(value->value);
  return owner == nullptr || owner == function;
}

}  // namespace

void Types::defineMacro(const std::string& name, TypedValue* value) {
  macros.push_back({internName(name), name, value});
}

TypedValue* Types::findMacro(const std::string& name) const { return findNewest(macros, internName(name)); }

void Types::undefineMacro(const std::string& name) {
  const int32_t id = internName(name);
  for (auto entry = macros.rbegin(); entry != macros.rend(); ++entry) {
    if (entry->nameId != id) continue;
    entry->nameId = -1;  // hidden: no interned id is -1
    return;
  }
}

void Types::defineGlobalSymbol(const std::string& name, TypedValue* value) {
  globalSymbols.push_back({internName(name), name, value});
}

TypedValue* Types::findGlobalSymbol(const std::string& name) const {
  if (TypedValue* found = findNewest(globalSymbols, internName(name))) return found;
  return findMacro(name);
}

TypedValue* Types::lookupName(const std::string& name) const {
  const int32_t id = internName(name);
  const llvm::Function* here = functionBeingEmitted();
  for (auto frame = scopes.rbegin(); frame != scopes.rend(); ++frame) {
    for (auto entry = frame->symbols.rbegin(); entry != frame->symbols.rend(); ++entry) {
      if (entry->nameId != id) continue;
      // A nested METHOD or class body does not see the locals (or the loop
      // exits) of the function it is written in.
      if (!visibleIn(entry->value, here)) continue;
      return entry->value;
    }
  }
  return findGlobalSymbol(name);
}

TypedValue* Types::findScopedValueOfType(const std::vector<TypeCode>& codes) const {
  for (auto frame = scopes.rbegin(); frame != scopes.rend(); ++frame) {
    for (auto entry = frame->symbols.rbegin(); entry != frame->symbols.rend(); ++entry) {
      if (entry->value == nullptr || !visibleIn(entry->value, functionBeingEmitted())) continue;
      for (TypeCode code : codes) {
        if (entry->value->code == code) return entry->value;
      }
    }
  }
  return nullptr;
}

void Types::reportUnresolvedScopeSymbols() {
  if (scopes.empty()) return;
  for (const ScopedSymbol& entry : scopes.back().symbols) {
    if (entry.value != nullptr && entry.value->code == kTypeNone) report(1, "'%s' not defined.", entry.name.c_str());
  }
}

void Types::cacheStringGlobal(const std::string& text, TypedValue* value) { stringGlobals[internName(text)] = value; }

TypedValue* Types::findStringGlobal(const std::string& text) const {
  auto found = stringGlobals.find(internName(text));
  return found == stringGlobals.end() ? nullptr : found->second;
}

void Types::destroyTemporaries() {
  // Taken out first: the destructor calls must not see their own list.
  std::vector<TypedValue*> pending;
  pending.swap(temporaries);
  for (TypedValue* temporary : pending) {
    if (temporary == nullptr) continue;
    callByName("D1", false, kTypeVoid, {temporary});
  }
}

TypedValue* Types::localizeArgument(TypedValue* parameter) {
  if (parameter == nullptr || !llvm::isa_and_nonnull<llvm::Argument>(parameter->value)) return nullptr;
  if (allocaPoints.empty()) return nullptr;
  llvm::Instruction* point = allocaPoints.back();
  auto* argument = llvm::cast<llvm::Argument>(parameter->value);
  llvm::Type* type = argument->getType();
  const TypeCode code = parameter->code;
  const TypeCode slotCode = pointerTypeOfCode(code);
  llvm::IRBuilder<> atPoint(point);
  llvm::AllocaInst* slot = atPoint.CreateAlloca(type, nullptr, "");
  TypedValue* local = makeValue(slotCode, slot);
  const bool aggregate = isAggregate(code);
  TypedValue* assign = nullptr;
  if (aggregate) {
    const bool opaque = type->isStructTy() && llvm::cast<llvm::StructType>(type)->isOpaque();
    if (!type->isVoidTy() && !type->isFunctionTy() && !opaque) {
      atPoint.CreateStore(llvm::Constant::getNullValue(type), slot);
    }
    assign = resolveFunctionValues("aS", false, kTypeVoid, {local, parameter}, false);
    if (assign == nullptr) return nullptr;
  }
  // Every earlier read of the argument now reads the slot; the entry block
  // copies the argument into the slot once, just before that load.
  llvm::LoadInst* load = atPoint.CreateLoad(type, slot, "");
  argument->replaceAllUsesWith(load);
  if (aggregate) {
    llvm::IRBuilder<>& builder = Jit::instance().builder();
    llvm::IRBuilderBase::InsertPointGuard keep(builder);
    builder.SetInsertPoint(load);
    // Not through makeValue: that would hand back `parameter` itself.
    TypedValue incoming{code, argument};
    emitCall(assign, {local, &incoming});
  } else {
    llvm::IRBuilder<> beforeLoad(load);
    beforeLoad.CreateStore(argument, slot);
  }
  parameter->code = slotCode;
  parameter->value = slot;
  return makeValue(code, load);
}

}  // namespace quarix
