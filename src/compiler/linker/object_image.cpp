/*
 * Lays a checked object out in memory and patches its relocations. First place copies the loaded
 * sections, works out the addresses of the symbols defined here, and reserves stubs and slots,
 * because their number must be known before memory is asked for. Then relocate computes each field
 * from addresses_, filling stubs and slots as it meets them, so the addresses of undefined symbols
 * must be in place by then. It must also run before the memory loses its write access.
 */
#include "compiler/linker/object_image.h"

#include <cstring>
#include <limits>

#include <llvm/BinaryFormat/ELF.h>

namespace quarix {
namespace {

// jmp *0(%rip), then the target's address it reads; padded with int3.
constexpr uint8_t kStubCode[] = {0xff, 0x25, 0x00, 0x00, 0x00, 0x00};
// Six bytes of jump, eight of address and two of padding.
constexpr size_t kStubSize = 16;
constexpr size_t kSlotSize = 8;

bool takesStub(uint32_t type) { return type == llvm::ELF::R_X86_64_PLT32; }

bool readsSlot(uint32_t type) {
  return type == llvm::ELF::R_X86_64_GOTPCREL || type == llvm::ELF::R_X86_64_GOTPCRELX ||
         type == llvm::ELF::R_X86_64_REX_GOTPCRELX;
}

// The range is -2147483648 to 2147483647, the reach of a 32-bit offset.
bool fitsSigned32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

template <typename T>
void store(uint8_t* at, T value) {
  // Copied bytewise because a field may lie at an unaligned address, such as right after an
  // opcode.
  std::memcpy(at, &value, sizeof(T));
}

// The unwinder walks the call frames up to a zero length, which a program's
// linker would add after the last object's.
constexpr size_t kUnwindTerminator = 4;

// The size to ask for, not the size in the object: an unwind table of 100 bytes takes 104. The
// memset in place relies on the same figure to clear the additional bytes.
uintptr_t placedSize(const ElfSection& section) {
  // An empty section still gets an address, for the symbols that mark it.
  if (section.size == 0) return 1;
  return section.unwindTable() ? section.size + kUnwindTerminator : section.size;
}

uint8_t* allocate(llvm::RuntimeDyld::MemoryManager& memory, const ElfSection& section, unsigned id) {
  const uintptr_t size = placedSize(section);
  const auto alignment = static_cast<unsigned>(section.alignment);
  if (section.executable()) return memory.allocateCodeSection(size, alignment, id, section.name);
  return memory.allocateDataSection(size, alignment, id, section.name, !section.writable());
}

}  // namespace

// Returns null with error set when any allocation fails. In external, indexed like the symbols,
// true marks a symbol whose calls need a stub in reserve even if this object defines it.
std::unique_ptr<ObjectImage> ObjectImage::place(const ElfRelocatable& object, llvm::RuntimeDyld::MemoryManager& memory,
                                                const std::vector<bool>& external, std::string& error) {
  std::unique_ptr<ObjectImage> image(new ObjectImage(object));
  const std::vector<ElfSection>& sections = object.sections();
  const std::vector<ElfSymbol>& symbols = object.symbols();
  image->sectionAddresses_.assign(sections.size(), nullptr);
  // Index 0 is ELF's null section, and sections that are not loaded keep a null address.
  for (size_t i = 1; i < sections.size(); ++i) {
    const ElfSection& section = sections[i];
    if (!section.loaded()) continue;
    uint8_t* start = allocate(memory, section, static_cast<unsigned>(i));
    if (start == nullptr) {
      error = "no memory for section '" + std::string(section.name) + "' (" + std::to_string(section.size) + " bytes)";
      return nullptr;
    }
    size_t copied = 0;
    if (section.hasContents()) {
      const std::string_view contents = object.contents(section);
      std::memcpy(start, contents.data(), contents.size());
      copied = contents.size();
    }
    // Clears all that was not copied: the whole of a section without contents, the unwind table's
    // terminator, or the single byte of an empty section.
    std::memset(start + copied, 0, placedSize(section) - copied);
    if (section.unwindTable() && section.size != 0) {
      image->unwindTable_ = start;
      image->unwindTableSize_ = placedSize(section);
    }
    image->sectionAddresses_[i] = start;
  }

  image->addresses_.assign(symbols.size(), 0);
  for (size_t i = 1; i < symbols.size(); ++i) {
    const ElfSymbol& symbol = symbols[i];
    // Tested first because an absolute symbol's section number is a marker, not an index into
    // sectionAddresses_. Undefined symbols and those in sections that are not loaded keep address
    // 0.
    if (symbol.absolute()) {
      image->addresses_[i] = symbol.value;
    } else if (!symbol.undefined() && image->sectionAddresses_[symbol.section] != nullptr) {
      image->addresses_[i] = reinterpret_cast<uint64_t>(image->sectionAddresses_[symbol.section]) + symbol.value;
    }
  }

  // A stub for each symbol called that may lie anywhere, a slot for each
  // symbol read through the table.
  image->stubs_.assign(symbols.size(), -1);
  image->slots_.assign(symbols.size(), -1);
  size_t stubCount = 0;
  for (const ElfRelocationTable& table : object.relocations()) {
    for (size_t r = 0; r < table.count; ++r) {
      const ElfRelocation relocation = table.at(r);
      const ElfSymbol& symbol = symbols[relocation.symbol];
      // Other symbols lie in this object's own sections, so calls to them go direct and their stub
      // index stays -1.
      const bool anywhere = external[relocation.symbol] || symbol.absolute() || symbol.undefined();
      // Numbers are given per symbol, not per relocation: three calls to one symbol share one
      // stub.
      if (takesStub(relocation.type) && anywhere && image->stubs_[relocation.symbol] < 0) {
        image->stubs_[relocation.symbol] = static_cast<int32_t>(stubCount++);
      } else if (readsSlot(relocation.type) && image->slots_[relocation.symbol] < 0) {
        image->slots_[relocation.symbol] = static_cast<int32_t>(image->slotCount_++);
      }
    }
  }
  // Section ids run up to sections.size() - 1, so this id and the next are unused.
  const auto extraId = static_cast<unsigned>(sections.size());
  if (stubCount != 0) {
    image->stubArea_ = memory.allocateCodeSection(stubCount * kStubSize, kStubSize, extraId, "quarix.stubs");
    if (image->stubArea_ == nullptr) {
      error = "no memory for " + std::to_string(stubCount) + " stubs";
      return nullptr;
    }
    image->stubWritten_.assign(stubCount, false);
  }
  if (image->slotCount_ != 0) {
    // Read-only once linked: the slots hold addresses of code and data, never
    // of collected records.
    image->slotArea_ = memory.allocateDataSection(image->slotCount_ * kSlotSize, kSlotSize, extraId + 1,
                                                  "quarix.offsets", true);
    if (image->slotArea_ == nullptr) {
      error = "no memory for " + std::to_string(image->slotCount_) + " offset-table slots";
      return nullptr;
    }
  }
  return image;
}

void ObjectImage::registerUnwindTable(llvm::RuntimeDyld::MemoryManager& memory) const {
  if (unwindTable_ == nullptr) return;
  // The table is passed with the same address twice, as local and as load address, because the
  // code runs in this process.
  memory.registerEHFrames(unwindTable_, reinterpret_cast<uint64_t>(unwindTable_), unwindTableSize_);
}

// Needs a symbol for which place reserved a stub. The stub is written on first use, so stubsUsed_
// counts those really needed, which may be fewer than were reserved.
uint64_t ObjectImage::stubFor(uint32_t symbol) {
  const auto stub = static_cast<size_t>(stubs_[symbol]);
  uint8_t* at = stubArea_ + stub * kStubSize;
  if (!stubWritten_[stub]) {
    std::memcpy(at, kStubCode, sizeof kStubCode);
    store<uint64_t>(at + sizeof kStubCode, addresses_[symbol]);
    std::memset(at + sizeof kStubCode + sizeof(uint64_t), 0xcc, kStubSize - sizeof kStubCode - sizeof(uint64_t));
    stubWritten_[stub] = true;
    ++stubsUsed_;
  }
  return reinterpret_cast<uint64_t>(at);
}

uint64_t ObjectImage::slotFor(uint32_t symbol) {
  uint8_t* at = slotArea_ + static_cast<size_t>(slots_[symbol]) * kSlotSize;
  // Later relocations against the same symbol just store the same address again.
  store<uint64_t>(at, addresses_[symbol]);
  return reinterpret_cast<uint64_t>(at);
}

// Returns an empty text on success. It stops at the first failure, with the earlier fields already
// patched, so the image is then unfit to run.
std::string ObjectImage::relocate() {
  const std::vector<ElfSection>& sections = object_.sections();
  for (const ElfRelocationTable& table : object_.relocations()) {
    // Not null, since the reader keeps only tables of loaded sections and place gave each of those
    // an address.
    uint8_t* base = sectionAddresses_[table.target];
    for (size_t r = 0; r < table.count; ++r) {
      const ElfRelocation relocation = table.at(r);
      const char* error = relocateOne(relocation, base);
      if (error == nullptr) continue;
      const ElfSymbol& symbol = object_.symbols()[relocation.symbol];
      return "relocation " + std::to_string(r) + " (type " + std::to_string(relocation.type) + ") of '" +
             std::string(sections[table.target].name) + "' against '" + std::string(symbol.name) + "': " + error;
    }
  }
  return {};
}

// Returns null on success, else a fixed text that relocate puts into its message.
const char* ObjectImage::relocateOne(const ElfRelocation& relocation, uint8_t* base) {
  static constexpr const char* kDoesNotFit = "its value does not fit in 32 bits";
  uint8_t* field = base + relocation.offset;
  const uint64_t place = reinterpret_cast<uint64_t>(field);
  const uint64_t target = addresses_[relocation.symbol];
  // Unsigned sums wrap around, so a negative addend or a backward distance comes out right once
  // cast back to signed.
  const auto addend = static_cast<uint64_t>(relocation.addend);
  auto storeSigned32 = [field](uint64_t value) -> const char* {
    const auto wide = static_cast<int64_t>(value);
    if (!fitsSigned32(wide)) return kDoesNotFit;
    store<int32_t>(field, static_cast<int32_t>(wide));
    return nullptr;
  };
  switch (relocation.type) {
    case llvm::ELF::R_X86_64_NONE:
      return nullptr;
    case llvm::ELF::R_X86_64_64:
      store<uint64_t>(field, target + addend);
      return nullptr;
    case llvm::ELF::R_X86_64_PC64:
      store<uint64_t>(field, target + addend - place);
      return nullptr;
    case llvm::ELF::R_X86_64_PC32:
      // With target 0x5000, addend -4 and the field at 0x1001, 0x3ffb is stored. The processor
      // adds it to the end of the field, 0x1005, and reaches 0x5000.
      return storeSigned32(target + addend - place);
    case llvm::ELF::R_X86_64_PLT32: {
      const uint64_t direct = target + addend - place;
      // The direct call is preferred even when a stub is reserved. Without a stub, a distance that
      // is too long ends in the error text.
      if (fitsSigned32(static_cast<int64_t>(direct)) || stubs_[relocation.symbol] < 0) return storeSigned32(direct);
      return storeSigned32(stubFor(relocation.symbol) + addend - place);
    }
    // This kind is zero-extended and the next but one sign-extended: 0x80000000 fits here but not
    // there, while -1 fits there but not here.
    case llvm::ELF::R_X86_64_32: {
      const uint64_t value = target + addend;
      if (value > std::numeric_limits<uint32_t>::max()) return kDoesNotFit;
      store<uint32_t>(field, static_cast<uint32_t>(value));
      return nullptr;
    }
    case llvm::ELF::R_X86_64_32S:
      return storeSigned32(target + addend);
    case llvm::ELF::R_X86_64_GOTPCREL:
    case llvm::ELF::R_X86_64_GOTPCRELX:
    case llvm::ELF::R_X86_64_REX_GOTPCRELX:
      // The load through the slot stays as compiled, even for the two kinds that would let a
      // linker rewrite the instruction.
      return storeSigned32(slotFor(relocation.symbol) + addend - place);
    default:
      return "its kind is not supported";
  }
}

}  // namespace quarix
