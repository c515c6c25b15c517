// Types: the scope frames, module globals and text literals that the
// declarations and the metadata reader use.
#include <llvm/IR/Constants.h>
#include <llvm/IR/GlobalVariable.h>
#include <llvm/IR/Module.h>

#include "script/name_table.h"
#include "compiler/codegen/types.h"

namespace quarix {

// Keeps the names and values that emitted code refers to. Scope frames form a stack, and each
// frame is an append-only list in which the newest entry of a name wins. Module globals are
// entered in the innermost frame like locals, while text literals live in a separate cache keyed
// by their content. Each push needs a matching pop.
void Types::pushScope() { scopes.emplace_back(); }

void Types::popScope() {
  if (scopes.empty()) return;
  // Must precede pop_back, because it reads the innermost frame.
  reportUnresolvedScopeSymbols();
  scopes.pop_back();
}

void Types::defineLocalSymbol(const std::string& name, TypedValue* value) {
  // A definition made outside any scope opens one instead of being lost.
  if (scopes.empty()) pushScope();
  scopes.back().symbols.push_back({internName(name), name, value});
}

// Unlike lookupName, this neither walks outwards nor skips values owned by another function.
TypedValue* Types::lookupInnermostScope(std::string_view name) const {
  if (scopes.empty()) return nullptr;
  const int32_t id = internName(name);
  const auto& symbols = scopes.back().symbols;
  for (auto entry = symbols.rbegin(); entry != symbols.rend(); ++entry) {
    if (entry->nameId == id) return entry->value;
  }
  return nullptr;
}

void Types::defineModuleGlobal(const std::string& name, TypeCode code, const void* address) {
  if (module == nullptr || typeDescriptor(code) == nullptr) return;
  const TypeCode pointer = pointerTypeOfCode(code);
  // Reusing an existing global matters: LLVM would rename a second one of the same name, and the
  // symbol binding would miss it. The flag also finds globals with internal linkage.
  llvm::GlobalVariable* global = module->getGlobalVariable(name, true);
  if (global == nullptr) {
    // External linkage without an initializer makes this a declaration, resolved at link time.
    global = new llvm::GlobalVariable(*module, llvmType(code), false, llvm::GlobalValue::ExternalLinkage, nullptr, name);
  }
  TypedValue* value = makeValue(pointer, global);
  // The layer's dylib binds the name to the native record: no address in the IR.
  if (address != nullptr) defineAbsoluteSymbol(global->getName().str(), address);
  defineLocalSymbol(name, value);
}

TypedValue* Types::cstrLiteral(const std::string& text) {
  const int32_t id = internName(text);
  if (auto found = stringGlobals.find(id); found != stringGlobals.end()) return found->second;
  if (module == nullptr) return nullptr;
  // The last argument appends a zero byte, so "ab" becomes a three-byte array.
  llvm::Constant* bytes = llvm::ConstantDataArray::getString(context(), text, true);
  auto* global = new llvm::GlobalVariable(*module, bytes->getType(), true, llvm::GlobalValue::InternalLinkage, bytes, "");
  TypedValue* value = makeValue(kTypeCstr, global);
  stringGlobals.emplace(id, value);
  return value;
}

}  // namespace quarix
