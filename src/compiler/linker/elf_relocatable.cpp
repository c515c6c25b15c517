/*
 * Parses an x86-64 ELF relocatable object held in memory into sections, symbols and relocation
 * tables, checking every index and range it keeps for loading. A malformed object gives an error
 * and no result; a well-formed one that uses something the linker cannot load is still returned,
 * with the first such reason noted. Reader goes through header, sections, symbols and relocations
 * in that order, because each step checks against the tables filled before it. The relocation
 * tables point into the caller's bytes, which must outlive the object.
 */
#include "compiler/linker/elf_relocatable.h"

#include <cstring>
#include <limits>

#include <llvm/BinaryFormat/ELF.h>

namespace quarix {
namespace {

// Record sizes of the 64-bit ELF layout. The object's stated header and section header sizes must
// equal the first two, and the literal offsets used below lie within these records.
constexpr size_t kHeaderSize = 64;
constexpr size_t kSectionHeaderSize = 64;
constexpr size_t kSymbolSize = 24;
constexpr size_t kRelocationSize = 24;
// Larger alignments than a page would need the memory manager's pages
// themselves aligned beyond a page; no compiler here asks for one.
constexpr uint64_t kLargestAlignment = 4096;
// Section indices from here up are not positions in the section table but marks, such as absolute
// or common.
constexpr uint16_t kLowReservedSection = 0xff00;
// A section the file holds no bytes of (zeroed data) can still claim any
// size; none can be larger than the JIT's whole span of code and data.
constexpr uint64_t kLargestZeroedSection = uint64_t{1} << 30;

// A relocation type and the number of bytes it patches, which decides whether the patch stays
// inside its section.
struct RelocationKind {
  uint32_t type;
  unsigned fieldSize;
};

// The kinds the JIT's compilers emit, small and large code model.
constexpr RelocationKind kRelocationKinds[] = {
    {llvm::ELF::R_X86_64_NONE, 0},           {llvm::ELF::R_X86_64_64, 8},
    {llvm::ELF::R_X86_64_PC32, 4},           {llvm::ELF::R_X86_64_PLT32, 4},
    {llvm::ELF::R_X86_64_GOTPCREL, 4},       {llvm::ELF::R_X86_64_32, 4},
    {llvm::ELF::R_X86_64_32S, 4},            {llvm::ELF::R_X86_64_PC64, 8},
    {llvm::ELF::R_X86_64_GOTPCRELX, 4},      {llvm::ELF::R_X86_64_REX_GOTPCRELX, 4},
};

// Null for a kind not in the table, which readRelocations() notes as unsupported rather than
// malformed.
const RelocationKind* kindOf(uint32_t type) {
  for (const RelocationKind& kind : kRelocationKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

// Copies byte by byte because fields in the buffer need not be aligned for T. There is no range
// check here; callers must have made one.
template <typename T>
T load(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

// Avoids offset + size, which can wrap: offset 8 with size 2^64 - 4 adds up to 4 and would seem to
// fit in 64 bytes, whereas here the size is compared with 56 and refused. An empty range right at
// the end fits.
bool fits(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

// A NUL-terminated name at `offset` of a string table; nullopt when it runs
// off the table.
std::optional<std::string_view> nameAt(std::string_view table, uint32_t offset) {
  // In a table of NUL, "foo", NUL, offset 1 gives "foo", offset 2 gives "oo" and offset 5 gives
  // nullopt. An empty table refuses even offset 0.
  if (offset >= table.size()) return std::nullopt;
  const size_t end = table.find('\0', offset);
  if (end == std::string_view::npos) return std::nullopt;
  return table.substr(offset, end - offset);
}

std::string indexText(const char* what, size_t index) { return std::string(what) + " " + std::to_string(index); }

bool initialiserSection(const ElfSection& section) {
  if (section.type == llvm::ELF::SHT_INIT_ARRAY || section.type == llvm::ELF::SHT_FINI_ARRAY ||
      section.type == llvm::ELF::SHT_PREINIT_ARRAY) {
    return true;
  }
  // Names are checked too, since .ctors and .dtors have the type of ordinary program data.
  // Matching prefixes also catches numbered forms such as ".ctors.65535".
  for (std::string_view prefix : {".init_array", ".fini_array", ".preinit_array", ".ctors", ".dtors"}) {
    if (section.name.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

// Why the linker cannot load `section`, or empty.
std::string unsupportedSection(const ElfSection& section) {
  if (section.type == llvm::ELF::SHT_GROUP) return "section groups";
  if (section.type == llvm::ELF::SHT_REL) return "relocations without addends";
  if (section.type == llvm::ELF::SHT_SYMTAB_SHNDX) return "extended section indices";
  // The unwind table may carry either the x86-64 unwind type or the plain program data type.
  if (section.name == ".eh_frame" && section.type != llvm::ELF::SHT_X86_64_UNWIND &&
      section.type != llvm::ELF::SHT_PROGBITS) {
    return "unwind tables of type " + std::to_string(section.type);
  }
  // The reverse of the check above: ElfSection::unwindTable() goes by name alone, so an unwind
  // section under another name would be missed.
  if (section.type == llvm::ELF::SHT_X86_64_UNWIND && section.name != ".eh_frame") {
    return "unwind section '" + std::string(section.name) + "'";
  }
  if (initialiserSection(section)) return "initialiser section '" + std::string(section.name) + "'";
  if ((section.flags & llvm::ELF::SHF_TLS) != 0) return "thread-local section '" + std::string(section.name) + "'";
  if ((section.flags & llvm::ELF::SHF_GROUP) != 0) return "grouped section '" + std::string(section.name) + "'";
  // Catches the remaining types that ask for memory, a loaded note section for instance. Sections
  // that are not loaded, such as string tables, pass.
  if (section.loaded() && section.type != llvm::ELF::SHT_PROGBITS && section.type != llvm::ELF::SHT_NOBITS &&
      section.type != llvm::ELF::SHT_X86_64_UNWIND) {
    return "loaded section '" + std::string(section.name) + "' of type " + std::to_string(section.type);
  }
  return {};
}

// The reason the linker cannot take the symbol, or empty, in the same form as
// unsupportedSection().
std::string unsupportedSymbol(const ElfSymbol& symbol) {
  if (symbol.section == llvm::ELF::SHN_COMMON || symbol.type == llvm::ELF::STT_COMMON) return "common symbols";
  if (symbol.section == llvm::ELF::SHN_XINDEX) return "extended section indices";
  if (symbol.type == llvm::ELF::STT_TLS) return "thread-local symbols";
  if (symbol.type == llvm::ELF::STT_GNU_IFUNC) return "indirect functions";
  if (symbol.binding == llvm::ELF::STB_GNU_UNIQUE) return "unique symbols";
  // Types up to FILE (none, object, function, section, file) are fine; the higher ones with a text
  // of their own were handled above.
  if (symbol.type > llvm::ELF::STT_FILE) return "symbols of type " + std::to_string(symbol.type);
  return {};
}

// Fills the object's tables through references during a single read(). Each step returns an error
// text, empty for success. After an error the tables may be half filled, and
// ElfRelocatable::read() drops them.
class Reader {
public:
  Reader(std::string_view bytes, ElfRelocatable& object, std::vector<ElfSection>& sections,
         std::vector<ElfSymbol>& symbols, std::vector<ElfRelocationTable>& relocations, std::string& unsupported)
      : bytes_(bytes),
        sections_(sections),
        symbols_(symbols),
        relocations_(relocations),
        unsupported_(unsupported),
        object_(object) {}

  std::string read() {
    if (std::string error = readHeader(); !error.empty()) return error;
    if (std::string error = readSections(); !error.empty()) return error;
    if (std::string error = readSymbols(); !error.empty()) return error;
    return readRelocations();
  }

private:
  // Keeps the first reason only. An empty one changes nothing, so callers can pass on the result
  // of a check without testing it.
  void note(std::string reason) {
    if (unsupported_.empty()) unsupported_ = std::move(reason);
  }

  std::string readHeader() {
    // Must come first: the last field read below is two bytes at offset 62, which ends exactly at
    // 64.
    if (bytes_.size() < kHeaderSize) return "shorter than an object header";
    const char* at = bytes_.data();
    // The literal is split because E is a hex digit and would otherwise become part of the \x7f
    // escape.
    if (std::memcmp(at, "\x7f" "ELF", 4) != 0) return "not an object (no magic)";
    if (at[llvm::ELF::EI_CLASS] != llvm::ELF::ELFCLASS64) return "not a 64-bit object";
    if (at[llvm::ELF::EI_DATA] != llvm::ELF::ELFDATA2LSB) return "not a little-endian object";
    if (at[llvm::ELF::EI_VERSION] != llvm::ELF::EV_CURRENT) return "unknown object version";
    if (load<uint16_t>(at + 16) != llvm::ELF::ET_REL) return "not a relocatable object";
    if (load<uint16_t>(at + 18) != llvm::ELF::EM_X86_64) return "not an x86-64 object";
    if (load<uint16_t>(at + 52) != kHeaderSize) return "header size " + std::to_string(load<uint16_t>(at + 52));
    sectionTable_ = load<uint64_t>(at + 40);
    const uint16_t entrySize = load<uint16_t>(at + 58);
    sectionCount_ = load<uint16_t>(at + 60);
    namesIndex_ = load<uint16_t>(at + 62);
    // Objects with too many sections for 16 bits store 0 here and the real count elsewhere; they
    // are refused.
    if (sectionCount_ == 0) return "no sections (or an extended count)";
    if (entrySize != kSectionHeaderSize) return "section header size " + std::to_string(entrySize);
    // Once this holds, readSections() can load each header without a check of its own.
    if (!fits(sectionTable_, uint64_t{sectionCount_} * kSectionHeaderSize, bytes_.size())) {
      return "section table outside the object";
    }
    if (namesIndex_ >= sectionCount_) return "section name table index out of range";
    return {};
  }

  // Works in two passes: names can be resolved only after the name table's own header, which may
  // come anywhere, has been read and checked.
  std::string readSections() {
    sections_.resize(sectionCount_);
    for (size_t i = 0; i < sectionCount_; ++i) {
      const char* at = bytes_.data() + sectionTable_ + i * kSectionHeaderSize;
      ElfSection& section = sections_[i];
      nameOffsets_.push_back(load<uint32_t>(at));
      section.type = load<uint32_t>(at + 4);
      section.flags = load<uint64_t>(at + 8);
      section.offset = load<uint64_t>(at + 24);
      section.size = load<uint64_t>(at + 32);
      section.link = load<uint32_t>(at + 40);
      section.info = load<uint32_t>(at + 44);
      const uint64_t alignment = load<uint64_t>(at + 48);
      // ELF lets 0 mean no constraint; as 1 it passes the power-of-two test below. There 16 & 15
      // is 0 and passes, while 24 & 23 is 16 and is refused.
      section.alignment = alignment == 0 ? 1 : alignment;
      if ((section.alignment & (section.alignment - 1)) != 0) return indexText("bad alignment of section", i);
      // From here on contents() stays within the bytes for any section that passed. Zeroed
      // sections are left out, as they occupy no bytes in the file.
      if (section.hasContents() && !fits(section.offset, section.size, bytes_.size())) {
        return indexText("contents outside the object: section", i);
      }
      if (!section.hasContents() && section.size > kLargestZeroedSection) {
        return indexText("more zeroed bytes than code can have: section", i);
      }
    }
    const ElfSection& names = sections_[namesIndex_];
    if (names.type != llvm::ELF::SHT_STRTAB) return "section name table is not a string table";
    const std::string_view table = object_.contents(names);
    for (size_t i = 0; i < sectionCount_; ++i) {
      ElfSection& section = sections_[i];
      auto name = nameAt(table, nameOffsets_[i]);
      if (!name) return indexText("name outside the name table: section", i);
      section.name = *name;
      // Entry 0 is ELF's reserved null section; past this point it must not be noted or taken for
      // a table.
      if (i == 0) continue;
      if (section.loaded() && section.alignment > kLargestAlignment) {
        note("alignment " + std::to_string(section.alignment) + " of section '" + std::string(section.name) + "'");
      }
      note(unsupportedSection(section));
      if (section.type == llvm::ELF::SHT_SYMTAB) {
        // Index 0 can stand for "none found yet" because the loop never gets here with i == 0.
        if (symbolTable_ != 0) return "two symbol tables";
        symbolTable_ = static_cast<uint32_t>(i);
      }
    }
    return {};
  }

  std::string readSymbols() {
    // An object without symbols is valid and leaves symbols_ empty; readRelocations() then refuses
    // any relocation table.
    if (symbolTable_ == 0) return {};
    const ElfSection& table = sections_[symbolTable_];
    if (table.size % kSymbolSize != 0) return "symbol table size not a whole number of entries";
    if (table.link == 0 || table.link >= sectionCount_ || sections_[table.link].type != llvm::ELF::SHT_STRTAB) {
      return "symbol table without a string table";
    }
    const std::string_view names = object_.contents(sections_[table.link]);
    // The size is a whole number of entries and already known to lie in the bytes, so the loop's
    // reads do too: 72 bytes make 3 entries, the first being the null symbol.
    const size_t count = table.size / kSymbolSize;
    // Equal to the count is allowed: that is a table with local symbols only.
    if (table.info > count) return "symbol table's first global beyond its end";
    symbols_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const char* at = bytes_.data() + table.offset + i * kSymbolSize;
      ElfSymbol& symbol = symbols_[i];
      auto name = nameAt(names, load<uint32_t>(at));
      if (!name) return indexText("name outside the string table: symbol", i);
      symbol.name = *name;
      // Binding and type share a byte: 0x12 is binding 1 (global) and type 2 (function).
      const uint8_t info = load<uint8_t>(at + 4);
      symbol.binding = info >> 4;
      symbol.type = info & 0xf;
      symbol.visibility = load<uint8_t>(at + 5) & 0x3;
      symbol.section = load<uint16_t>(at + 6);
      symbol.value = load<uint64_t>(at + 8);
      symbol.size = load<uint64_t>(at + 16);
      // The null symbol stays in the vector, so that a relocation's symbol number can index it
      // directly.
      if (i == 0) continue;
      // Unique binding passes here and is noted as unsupported just below; a binding outside these
      // four makes the object malformed.
      if (symbol.binding != llvm::ELF::STB_LOCAL && symbol.binding != llvm::ELF::STB_GLOBAL &&
          symbol.binding != llvm::ELF::STB_WEAK && symbol.binding != llvm::ELF::STB_GNU_UNIQUE) {
        return indexText("unknown binding of symbol", i);
      }
      note(unsupportedSymbol(symbol));
      // Such an index must not reach sections_ below. Common and extended ones have just been
      // noted, absolute ones need no section, and the rest are errors.
      if (symbol.section >= kLowReservedSection) {
        if (symbol.section != kAbsoluteSection && symbol.section != llvm::ELF::SHN_COMMON &&
            symbol.section != llvm::ELF::SHN_XINDEX) {
          return indexText("reserved section index of symbol", i);
        }
        continue;
      }
      if (symbol.section >= sectionCount_) return indexText("section index out of range: symbol", i);
      // An undefined symbol has no section to lie in, and a section symbol stands for the section
      // as a whole.
      if (symbol.undefined() || symbol.type == llvm::ELF::STT_SECTION) continue;
      const ElfSection& home = sections_[symbol.section];
      if (!fits(symbol.value, symbol.size, home.size)) return indexText("outside its section: symbol", i);
    }
    return {};
  }

  std::string readRelocations() {
    for (size_t i = 1; i < sectionCount_; ++i) {
      const ElfSection& section = sections_[i];
      if (section.type != llvm::ELF::SHT_RELA) continue;
      if (section.size % kRelocationSize != 0) return indexText("relocation table size not whole: section", i);
      // The second test matters when there is no symbol table: a link of 0 would then equal
      // symbolTable_ and slip through the first.
      if (section.link != symbolTable_ || symbolTable_ == 0) return indexText("relocations without symbols: section", i);
      if (section.info == 0 || section.info >= sectionCount_) return indexText("relocation target out of range: section", i);
      const ElfSection& target = sections_[section.info];
      ElfRelocationTable table{section.info, bytes_.data() + section.offset, section.size / kRelocationSize};
      if (!target.loaded()) continue;  // debugging data and the like: never read
      // There are no bytes to patch in a zeroed section; a table without entries is let through.
      if (table.count != 0 && !target.hasContents()) return indexText("relocations of a section without contents:", i);
      for (size_t r = 0; r < table.count; ++r) {
        const ElfRelocation relocation = table.at(r);
        if (relocation.symbol >= symbols_.size()) return indexText("symbol index out of range: relocation", r);
        // Even a kind LLVM's linker is left to patch must lie in its section.
        if (relocation.offset >= target.size) return indexText("outside its section: relocation", r);
        const RelocationKind* kind = kindOf(relocation.type);
        if (kind == nullptr) {
          // The field size of an unknown kind is not known either, so the offset check above is
          // the only range check it gets.
          note("relocation type " + std::to_string(relocation.type));
          continue;
        }
        // With a 16-byte target and offset 12, a 4-byte field fits, but an 8-byte one would run 4
        // bytes past the end and is refused.
        if (!fits(relocation.offset, kind->fieldSize, target.size)) {
          return indexText("outside its section: relocation", r);
        }
        const ElfSymbol& symbol = symbols_[relocation.symbol];
        // The comparison with sectionCount_ keeps reserved indices, such as the absolute one, from
        // being used on sections_. A symbol in an unloaded section would have no address to patch
        // in.
        if (!symbol.undefined() && symbol.section < sectionCount_ && !sections_[symbol.section].loaded()) {
          return indexText("refers to a section that is not loaded: relocation", r);
        }
      }
      // Reached once all entries have passed. Tables of unloaded sections were skipped above, so
      // the list holds only those that matter for loading.
      relocations_.push_back(table);
    }
    return {};
  }

  std::string_view bytes_;
  std::vector<ElfSection>& sections_;
  std::vector<ElfSymbol>& symbols_;
  std::vector<ElfRelocationTable>& relocations_;
  std::string& unsupported_;
  ElfRelocatable& object_;
  // Holds the name offsets between the two passes of readSections().
  std::vector<uint32_t> nameOffsets_;
  uint64_t sectionTable_ = 0;
  uint16_t sectionCount_ = 0;
  uint16_t namesIndex_ = 0;
  uint32_t symbolTable_ = 0;
};

}  // namespace

bool ElfSection::loaded() const { return (flags & llvm::ELF::SHF_ALLOC) != 0; }
bool ElfSection::hasContents() const { return type != llvm::ELF::SHT_NOBITS && type != llvm::ELF::SHT_NULL; }
bool ElfSection::executable() const { return (flags & llvm::ELF::SHF_EXECINSTR) != 0; }
bool ElfSection::writable() const { return (flags & llvm::ELF::SHF_WRITE) != 0; }
bool ElfSection::unwindTable() const { return name == ".eh_frame"; }

bool ElfSymbol::absolute() const { return section == kAbsoluteSection; }
// Weak symbols count as global too; unique ones do not.
bool ElfSymbol::global() const { return binding == llvm::ELF::STB_GLOBAL || binding == llvm::ELF::STB_WEAK; }
bool ElfSymbol::weak() const { return binding == llvm::ELF::STB_WEAK; }

// Does not check the index, which must be below count. The info word holds the symbol in its upper
// half and the type in its lower: 0x0000000500000002 is symbol 5, type 2.
ElfRelocation ElfRelocationTable::at(size_t index) const {
  const char* at = entries + index * kRelocationSize;
  const uint64_t info = load<uint64_t>(at + 8);
  return {load<uint64_t>(at), static_cast<uint32_t>(info >> 32), static_cast<uint32_t>(info), load<int64_t>(at + 16)};
}

// An object with unsupported features still counts as read and leaves `error` empty; a nullopt
// result comes with a text in it.
std::optional<ElfRelocatable> ElfRelocatable::read(std::string_view bytes, std::string& error) {
  ElfRelocatable object;
  // Must be set before the reader runs, which calls contents() on this object while parsing names.
  object.bytes_ = bytes;
  Reader reader(bytes, object, object.sections_, object.symbols_, object.relocations_, object.unsupported_);
  error = reader.read();
  if (!error.empty()) return std::nullopt;
  return object;
}

std::string_view ElfRelocatable::contents(const ElfSection& section) const {
  if (!section.hasContents()) return {};
  return bytes_.substr(section.offset, section.size);
}

// Returns 0 both for the NONE relocation and for an unknown kind, so the result alone does not
// tell them apart.
unsigned ElfRelocatable::fieldSize(uint32_t type) {
  const RelocationKind* kind = kindOf(type);
  return kind == nullptr ? 0 : kind->fieldSize;
}

// Lists the names the object offers to other code, with their JIT flags. A weak function of
// default visibility gets Weak, Exported and Callable; a hidden one is still listed, but without
// Exported. Common and unique symbols get flags as well, because an object noted as unsupported
// can be asked too.
std::vector<ElfDefinedSymbol> ElfRelocatable::definedSymbols() const {
  std::vector<ElfDefinedSymbol> defined;
  for (size_t i = 1; i < symbols_.size(); ++i) {
    const ElfSymbol& symbol = symbols_[i];
    if (symbol.undefined() || symbol.binding == llvm::ELF::STB_LOCAL || symbol.type == llvm::ELF::STT_FILE) continue;
    llvm::JITSymbolFlags flags = llvm::JITSymbolFlags::None;
    // A unique symbol counts as weak, as the JIT's own object interface has it.
    if (symbol.weak() || symbol.binding == llvm::ELF::STB_GNU_UNIQUE) flags |= llvm::JITSymbolFlags::Weak;
    if (symbol.visibility == llvm::ELF::STV_DEFAULT || symbol.visibility == llvm::ELF::STV_PROTECTED) {
      flags |= llvm::JITSymbolFlags::Exported;
    }
    // FUNC, and every type the JIT's interface calls "other", are callable.
    if (symbol.type == llvm::ELF::STT_FUNC || (symbol.type > llvm::ELF::STT_FILE && symbol.type != llvm::ELF::STT_COMMON)) {
      flags |= llvm::JITSymbolFlags::Callable;
    }
    if (symbol.section == llvm::ELF::SHN_COMMON || symbol.type == llvm::ELF::STT_COMMON) {
      flags |= llvm::JITSymbolFlags::Common;
    }
    defined.push_back({symbol.name, flags});
  }
  return defined;
}

}  // namespace quarix
