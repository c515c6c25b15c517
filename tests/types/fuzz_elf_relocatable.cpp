// The object reader on any bytes: it never reads outside them, what it
// accepts keeps the promises the linker relies on (every relocation's
// symbol exists and its field lies inside its section, whatever its kind), and laying out and
// patching an accepted object stays inside the memory it was given.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <llvm/ExecutionEngine/SectionMemoryManager.h>

#include "compiler/linker/elf_relocatable.h"
#include "compiler/linker/object_image.h"

namespace {

// Larger objects are laid out only by the tests: memory, not bounds.
constexpr uint64_t kMostPlacedBytes = uint64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto object = quarix::ElfRelocatable::read(bytes, error);
  if (!object) {
    if (error.empty()) std::abort();
    return 0;
  }
  uint64_t placed = 0;
  for (const quarix::ElfSection& section : object->sections()) {
    if (object->contents(section).size() > size) std::abort();
    if (section.loaded()) placed += section.size;
  }
  for (const quarix::ElfRelocationTable& table : object->relocations()) {
    const quarix::ElfSection& target = object->sections().at(table.target);
    for (size_t r = 0; r < table.count; ++r) {
      const quarix::ElfRelocation relocation = table.at(r);
      if (relocation.symbol >= object->symbols().size()) std::abort();
      if (relocation.offset >= target.size) std::abort();
      if (relocation.offset + quarix::ElfRelocatable::fieldSize(relocation.type) > target.size) std::abort();
    }
  }
  (void)object->definedSymbols();
  if (!object->unsupported().empty() || placed > kMostPlacedBytes) return 0;
  llvm::SectionMemoryManager memory;
  const std::vector<bool> outside(object->symbols().size(), true);
  auto image = quarix::ObjectImage::place(*object, memory, outside, error);
  if (!image) return 0;
  for (size_t i = 0; i < object->symbols().size(); ++i) {
    if (object->symbols()[i].undefined()) image->setAddress(i, 0x7f0000001000 + 16 * i);
  }
  (void)image->relocate();
  return 0;
}
