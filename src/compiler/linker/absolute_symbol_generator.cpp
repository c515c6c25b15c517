/*
 * Keeps a table of names and addresses and defines an entry in the dylib only when a lookup misses
 * it there. publish() fills the table and ORC calls tryToGenerate() to read it, both under one
 * mutex.
 */
#include "compiler/linker/absolute_symbol_generator.h"

namespace quarix {

void AbsoluteSymbolGenerator::publish(const std::vector<Symbol>& symbols) {
  std::lock_guard<std::mutex> hold(mutex_);
  table_.reserve(table_.size() + symbols.size());
  for (const auto& [name, address] : symbols) {
    if (globalPrefix_ == '\0') {
      table_.try_emplace(llvm::StringRef(name.data(), name.size()), address);
    } else {
      // The table's key points into this string, so it must never move; a deque keeps its elements
      // in place as it grows at the end.
      const std::string& prefixed = prefixedNames_.emplace_back(std::string(1, globalPrefix_).append(name));
      table_.try_emplace(llvm::StringRef(prefixed), address);
    }
  }
}

llvm::Error AbsoluteSymbolGenerator::tryToGenerate(llvm::orc::LookupState&, llvm::orc::LookupKind,
                                                   llvm::orc::JITDylib& dylib, llvm::orc::JITDylibLookupFlags,
                                                   const llvm::orc::SymbolLookupSet& names) {
  llvm::orc::SymbolMap found;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    for (const auto& [name, lookupFlags] : names) {
      auto entry = table_.find(*name);
      if (entry == table_.end()) continue;
      found[name] = {llvm::orc::ExecutorAddr::fromPtr(entry->second),
                     llvm::JITSymbolFlags::Exported | llvm::JITSymbolFlags::Absolute};
    }
  }
  // An unknown name is no error: success without a definition lets ORC go on searching.
  if (found.empty()) return llvm::Error::success();
  return dylib.define(llvm::orc::absoluteSymbols(std::move(found)));
}

}  // namespace quarix
