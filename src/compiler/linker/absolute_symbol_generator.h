#pragma once
// A layer's absolute symbols (natives, constants, per-program globals) are
// defined in its JIT dylib only when the linker first asks for one. The
// library declares a thousand-odd natives and a program calls a few dozen;
// defining all of them at start took a short program several percent of its
// instructions.

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <llvm/ADT/DenseMap.h>
#include <llvm/ADT/StringRef.h>
#include <llvm/ExecutionEngine/Orc/Core.h>

namespace quarix {

class AbsoluteSymbolGenerator final : public llvm::orc::DefinitionGenerator {
public:
  // Names as the linker sees them: with the target's global prefix, if any.
  explicit AbsoluteSymbolGenerator(char globalPrefix) : globalPrefix_(globalPrefix) {}

  using Symbol = std::pair<std::string_view, const void*>;

  // Makes the symbols available to later lookups. A name already published
  // keeps its first address (the layer's declarations decide which wins).
  // The names are not copied: they must outlive the generator (the layer's
  // table of its symbols holds them, and removes the dylib first).
  void publish(const std::vector<Symbol>& symbols);

  llvm::Error tryToGenerate(llvm::orc::LookupState& state, llvm::orc::LookupKind kind, llvm::orc::JITDylib& dylib,
                            llvm::orc::JITDylibLookupFlags flags, const llvm::orc::SymbolLookupSet& names) override;

private:
  const char globalPrefix_;
  // Lookups may come from a compile thread while the layer's own thread
  // publishes an evaluation's natives.
  std::mutex mutex_;
  llvm::DenseMap<llvm::StringRef, const void*> table_;
  std::deque<std::string> prefixedNames_;  // with the global prefix, where the target has one
};

}  // namespace quarix
