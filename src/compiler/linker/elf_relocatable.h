#pragma once
// A strict reader of the relocatable objects the JIT's compilers make
// (64-bit little-endian x86-64, one object per part or chunk), straight
// from their bytes: every offset, size, index and count is checked before
// it is used, so damaged bytes (a cut or altered store entry) give an error
// text and never a read outside them. It also says whether the object keeps
// to what PartLinkingLayer links itself; anything else (thread-local data,
// common symbols, groups, initialiser arrays, other relocation
// kinds) is linked by LLVM's linker instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <llvm/ExecutionEngine/JITSymbol.h>

namespace quarix {

struct ElfSection {
  std::string_view name;
  uint32_t type = 0;
  uint64_t flags = 0;
  uint64_t offset = 0;  // in the bytes; unused for a section without contents
  uint64_t size = 0;
  uint64_t alignment = 1;  // a power of two
  uint32_t link = 0;
  uint32_t info = 0;

  bool loaded() const;  // takes memory when the object is linked, even when empty
  bool hasContents() const;
  bool executable() const;
  bool writable() const;
  bool unwindTable() const;  // the call frames the unwinder reads
};

struct ElfSymbol {
  std::string_view name;
  uint64_t value = 0;
  uint64_t size = 0;
  uint16_t section = 0;  // 0: undefined; kAbsoluteSection: an absolute value
  uint8_t binding = 0;
  uint8_t type = 0;
  uint8_t visibility = 0;

  bool undefined() const { return section == 0; }
  bool absolute() const;
  bool global() const;  // global or weak binding
  bool weak() const;
};

struct ElfRelocation {
  uint64_t offset = 0;  // in the section it patches
  uint32_t symbol = 0;
  uint32_t type = 0;
  int64_t addend = 0;
};

// One table of relocations, for one section.
struct ElfRelocationTable {
  uint32_t target = 0;  // the section it patches
  const char* entries = nullptr;  // raw, checked entries in the object's bytes
  size_t count = 0;

  ElfRelocation at(size_t index) const;
};

struct ElfDefinedSymbol {
  std::string_view name;
  llvm::JITSymbolFlags flags;
};

class ElfRelocatable {
public:
  // The bytes must outlive the result, which refers into them.
  static std::optional<ElfRelocatable> read(std::string_view bytes, std::string& error);

  const std::vector<ElfSection>& sections() const { return sections_; }
  const std::vector<ElfSymbol>& symbols() const { return symbols_; }
  // Only the tables of loaded sections.
  const std::vector<ElfRelocationTable>& relocations() const { return relocations_; }
  std::string_view contents(const ElfSection& section) const;

  // Empty when PartLinkingLayer links the object itself, else what it
  // does not support.
  const std::string& unsupported() const { return unsupported_; }

  // The symbols the object defines for others to use (global or weak,
  // defined, not a file name), with the flags the JIT gives them.
  std::vector<ElfDefinedSymbol> definedSymbols() const;

  // The bytes of a relocation's field, 0 for a kind the reader refuses.
  static unsigned fieldSize(uint32_t type);

private:
  ElfRelocatable() = default;

  std::string_view bytes_;
  std::vector<ElfSection> sections_;
  std::vector<ElfSymbol> symbols_;
  std::vector<ElfRelocationTable> relocations_;
  std::string unsupported_;
};

// The section index of an absolute symbol.
inline constexpr uint16_t kAbsoluteSection = 0xfff1;

}  // namespace quarix
