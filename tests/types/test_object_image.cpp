// What each relocation kind writes: one 8-byte field of a real object
// (a pointer in its data) is given each kind in turn and patched against
// a target near it, far from it, and at a small absolute address. A call
// out of reach goes through a stub that jumps to the target, a reference
// through the offset table reads the target from its slot, and a 32-bit
// field that cannot hold its value is an error with the field untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <llvm/BinaryFormat/ELF.h>

#include "compiler/linker/elf_relocatable.h"
#include "compiler/linker/gc_memory_manager.h"
#include "compiler/linker/object_image.h"
#include "object_fixture.h"

namespace quarix {
namespace {

constexpr const char* kPointerIr = R"(
declare void @far()
@table = global ptr @far
)";

enum class Target { kNear, kFar, kSmall };

struct Patched {
  std::string error;
  uint64_t field = 0;  // the 8 bytes at the field afterwards
  uint64_t place = 0;
  uint64_t target = 0;
  int64_t addend = 0;
  size_t stubs = 0;
  size_t slots = 0;
  // What the 32-bit field points at (a stub or a slot), read while the
  // memory is there.
  unsigned char pointed[16] = {};
};

template <typename T>
T load(uint64_t address) {
  T value;
  std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof(T));
  return value;
}

template <typename T>
T at(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// The object's one data relocation given `type`, then laid out and patched
// against `where`.
Patched patch(uint32_t type, Target where) {
  Patched result;
  auto buffer = testing::compileObject(kPointerIr, testing::Machine::kFast);
  EXPECT_NE(buffer, nullptr);
  std::string bytes(buffer->getBufferStart(), buffer->getBufferSize());
  std::string error;
  auto intact = ElfRelocatable::read(bytes, error);
  EXPECT_TRUE(intact.has_value()) << error;
  size_t entry = 0;
  for (const ElfSection& section : intact->sections()) {
    if (section.name == ".rela.data") entry = section.offset;
  }
  EXPECT_NE(entry, 0u);
  uint64_t info;
  std::memcpy(&info, bytes.data() + entry + 8, 8);
  info = (info & ~uint64_t{0xffffffff}) | type;
  std::memcpy(bytes.data() + entry + 8, &info, 8);

  auto object = ElfRelocatable::read(bytes, error);
  EXPECT_TRUE(object.has_value()) << error;
  const ElfRelocationTable& table = object->relocations().at(0);
  const ElfRelocation relocation = table.at(0);
  GcRootingMemoryManager memory;
  const std::vector<bool> outside(object->symbols().size(), true);
  auto image = ObjectImage::place(*object, memory, outside, error);
  EXPECT_NE(image, nullptr) << error;
  result.place = reinterpret_cast<uint64_t>(image->sectionAddress(table.target)) + relocation.offset;
  switch (where) {
    case Target::kNear: result.target = result.place + 0x1000; break;
    case Target::kFar: result.target = result.place + (uint64_t{1} << 40); break;
    case Target::kSmall: result.target = 0x1000; break;
  }
  result.addend = relocation.addend;
  image->setAddress(relocation.symbol, result.target);
  result.error = image->relocate();
  result.field = load<uint64_t>(result.place);
  result.stubs = image->stubsUsed();
  result.slots = image->slotsUsed();
  if (result.error.empty() && (result.stubs != 0 || result.slots != 0)) {
    const auto offset = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(result.field)));
    const uint64_t pointed = result.place + static_cast<uint64_t>(offset) - static_cast<uint64_t>(result.addend);
    std::memcpy(result.pointed, reinterpret_cast<const void*>(pointed), sizeof result.pointed);
  }
  return result;
}

int32_t low32(uint64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

TEST(ObjectImage, EachRelocationKindWritesWhatItMeans) {
  using namespace llvm::ELF;
  const auto A = [](const Patched& p) { return static_cast<uint64_t>(p.addend); };
  const struct {
    const char* what;
    uint32_t type;
    Target where;
    // Checks the patched field; only called when the patch succeeded.
    std::function<void(const Patched&)> check;
  } cases[] = {
      {"64, far", R_X86_64_64, Target::kFar, [&](const Patched& p) { EXPECT_EQ(p.field, p.target + A(p)); }},
      {"PC64, far", R_X86_64_PC64, Target::kFar,
       [&](const Patched& p) { EXPECT_EQ(p.field, p.target + A(p) - p.place); }},
      {"PC32, near", R_X86_64_PC32, Target::kNear,
       [&](const Patched& p) { EXPECT_EQ(low32(p.field), static_cast<int32_t>(p.target + A(p) - p.place)); }},
      {"PC32, far", R_X86_64_PC32, Target::kFar, nullptr},
      {"32, small", R_X86_64_32, Target::kSmall,
       [&](const Patched& p) { EXPECT_EQ(static_cast<uint32_t>(p.field), p.target + A(p)); }},
      {"32, far", R_X86_64_32, Target::kFar, nullptr},
      {"32S, small", R_X86_64_32S, Target::kSmall,
       [&](const Patched& p) { EXPECT_EQ(low32(p.field), static_cast<int32_t>(p.target + A(p))); }},
      {"32S, far", R_X86_64_32S, Target::kFar, nullptr},
      {"PLT32, near: direct", R_X86_64_PLT32, Target::kNear,
       [&](const Patched& p) {
         EXPECT_EQ(p.stubs, 0u);
         EXPECT_EQ(low32(p.field), static_cast<int32_t>(p.target + A(p) - p.place));
       }},
      {"PLT32, far: through a stub", R_X86_64_PLT32, Target::kFar,
       [&](const Patched& p) {
         EXPECT_EQ(p.stubs, 1u);
         EXPECT_EQ(at<uint16_t>(p.pointed), 0x25ff) << "jmp *0(%rip)";
         EXPECT_EQ(at<int32_t>(p.pointed + 2), 0);
         EXPECT_EQ(at<uint64_t>(p.pointed + 6), p.target);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Patched p = patch(c.type, c.where);
    if (c.check == nullptr) {
      EXPECT_NE(p.error.find("does not fit"), std::string::npos) << p.error;
      EXPECT_EQ(p.field, 0u) << "a value that does not fit is never written";
      continue;
    }
    EXPECT_EQ(p.error, "");
    c.check(p);
  }
  for (uint32_t type : {R_X86_64_GOTPCREL, R_X86_64_GOTPCRELX, R_X86_64_REX_GOTPCRELX}) {
    SCOPED_TRACE("offset table, type " + std::to_string(type));
    const Patched p = patch(type, Target::kFar);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.slots, 1u);
    EXPECT_EQ(at<uint64_t>(p.pointed), p.target);
  }
}

}  // namespace
}  // namespace quarix
