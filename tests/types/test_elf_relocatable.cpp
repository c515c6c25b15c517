// The object reader on what the JIT's machines make: the symbols it says
// an object defines, with their flags, are the ones the JIT's own object
// interface finds; what the linker cannot link is named; every cut of an
// object and every damaged field of a table is an error, never a read
// outside the bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <llvm/BinaryFormat/ELF.h>
#include <llvm/ExecutionEngine/Orc/Core.h>
#include <llvm/ExecutionEngine/Orc/ExecutorProcessControl.h>
#include <llvm/ExecutionEngine/Orc/ObjectFileInterface.h>

#include "compiler/linker/elf_relocatable.h"
#include "object_fixture.h"

namespace quarix {
namespace {

using testing::Machine;

// Every kind of symbol a part defines or refers to.
constexpr const char* kPartIr = R"(
@text = private unnamed_addr constant [6 x i8] c"hello\00"
@counter = global i64 7
@zeroes = global [64 x i64] zeroinitializer
@hidden_value = hidden global i32 3
@weak_value = weak global i32 4
@table = global ptr @far
@far_data = external global i64
declare i64 @far(i64)

define internal i64 @helper(i64 %x) {
  %y = mul i64 %x, 3
  ret i64 %y
}
define hidden i64 @hidden_function(i64 %x) {
  ret i64 %x
}
define weak i64 @weak_function(i64 %x) {
  ret i64 %x
}
define i64 @entry(i64 %x) {
  %a = call i64 @far(i64 %x)
  %b = call i64 @helper(i64 %a)
  %v = load i64, ptr @far_data
  %c = load i64, ptr @counter
  %p = getelementptr [6 x i8], ptr @text, i64 0, i64 1
  %ch = load i8, ptr %p
  %w = zext i8 %ch to i64
  %s = add i64 %b, %v
  %t = add i64 %s, %c
  %r = add i64 %t, %w
  ret i64 %r
}
)";

// Copies by length: an object holds zero bytes, so it cannot be taken as a C string.
std::string bytesOf(const llvm::MemoryBuffer& buffer) { return std::string(buffer.getBufferStart(), buffer.getBufferSize()); }

// Gathers the kinds over all relocation tables of the object, so a test need not know which
// section a kind occurs in.
std::set<uint32_t> relocationTypes(const ElfRelocatable& object) {
  std::set<uint32_t> types;
  for (const ElfRelocationTable& table : object.relocations()) {
    for (size_t r = 0; r < table.count; ++r) types.insert(table.at(r).type);
  }
  return types;
}

TEST(ElfRelocatable, DefinesWhatTheJitsObjectInterfaceFinds) {
  auto control = llvm::orc::SelfExecutorProcessControl::Create();
  ASSERT_TRUE(static_cast<bool>(control));
  // The session takes over the process control, which must have been checked for success before it
  // is moved out.
  llvm::orc::ExecutionSession session(std::move(*control));
  for (Machine machine : {Machine::kFast, Machine::kFull}) {
    SCOPED_TRACE(testing::machineName(machine));
    auto buffer = testing::compileObject(kPartIr, machine);
    ASSERT_NE(buffer, nullptr);
    std::string error;
    // The reader gets a view of the buffer, so the buffer is kept alive while the object and its
    // names are in use.
    auto object = ElfRelocatable::read(std::string_view(buffer->getBufferStart(), buffer->getBufferSize()), error);
    ASSERT_TRUE(object.has_value()) << error;
    // An empty text means that the linker can take the whole object.
    EXPECT_EQ(object->unsupported(), "");

    std::map<std::string, uint8_t> ours;
    for (const ElfDefinedSymbol& symbol : object->definedSymbols()) {
      // Flags are compared as raw bits, so a wrong weak, exported or callable flag shows up as
      // well as a wrong name.
      ours[std::string(symbol.name)] = symbol.flags.getRawFlagsValue();
    }
    auto theirs = llvm::orc::getObjectFileInterface(session, buffer->getMemBufferRef());
    // An Expected has to be tested before its value is used.
    ASSERT_TRUE(static_cast<bool>(theirs));
    std::map<std::string, uint8_t> expected;
    for (const auto& [name, flags] : theirs->SymbolFlags) expected[(*name).str()] = flags.getRawFlagsValue();
    // Comparing whole maps finds a symbol too many as well as one missing.
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(ours.count("helper"), 0u) << "a local symbol is not defined for others";
    EXPECT_EQ(ours.count("far"), 0u) << "a declaration is not a definition";

    const std::set<uint32_t> types = relocationTypes(*object);
    // Calls, nearby data and the offset table give these kinds on the fast machine; for the full
    // one nothing is claimed about them.
    if (machine == Machine::kFast) {
      EXPECT_TRUE(types.count(llvm::ELF::R_X86_64_PLT32));
      EXPECT_TRUE(types.count(llvm::ELF::R_X86_64_PC32));
      EXPECT_TRUE(types.count(llvm::ELF::R_X86_64_REX_GOTPCRELX));
    }
    // @table holds the address of @far as data, which takes an absolute 64-bit relocation on
    // either machine.
    EXPECT_TRUE(types.count(llvm::ELF::R_X86_64_64));
  }
  // A session must be ended before it is destroyed.
  llvm::cantFail(session.endSession());
}

TEST(ElfRelocatable, NamesWhatTheLinkerLeavesToLlvm) {
  const struct {
    const char* what;
    const char* ir;
    const char* reason;
  } cases[] = {
      {"a common symbol", "@c = common global i32 0\n", "common"},
      {"an initialiser",
       "@llvm.global_ctors = appending global [1 x { i32, ptr, ptr }] [{ i32, ptr, ptr } { i32 65535, ptr @f, ptr null }]\n"
       "define void @f() {\n  ret void\n}\n",
       "initialiser"},
      {"a group", "$g = comdat any\n@g = linkonce_odr global i32 1, comdat\n", "group"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto buffer = testing::compileObject(c.ir, Machine::kFast);
    ASSERT_NE(buffer, nullptr);
    std::string error;
    auto object = ElfRelocatable::read(std::string_view(buffer->getBufferStart(), buffer->getBufferSize()), error);
    // Reading succeeds here: the object is well formed, and what the linker cannot take is told by
    // unsupported() and not by error.
    ASSERT_TRUE(object.has_value()) << error;
    EXPECT_NE(object->unsupported().find(c.reason), std::string::npos) << object->unsupported();
  }
}

TEST(ElfRelocatable, RefusesEveryCutOfAnObject) {
  auto buffer = testing::compileObject(kPartIr, Machine::kFast);
  ASSERT_NE(buffer, nullptr);
  const std::string bytes = bytesOf(*buffer);
  // The section table comes last: no cut leaves a whole object.
  for (size_t length = 0; length < bytes.size(); ++length) {
    const std::string cut = bytes.substr(0, length);
    std::string error;
    EXPECT_FALSE(ElfRelocatable::read(cut, error).has_value()) << "cut at " << length;
    EXPECT_NE(error, "") << "cut at " << length;
  }
}

// Where the fields of the intact object lie.
struct Offsets {
  // Byte offset of the first section header, as the file header gives it.
  size_t sectionTable = 0;
  size_t sectionCount = 0;
  // Keyed by name, so if two sections shared a name the later one would stand here.
  std::map<std::string, size_t> sectionIndex;
  std::map<std::string, size_t> header;  // of each section, by name
  size_t entrySymbol = 0;                 // the symbol entry of @entry
  // File offset of the first entry in .rela.text; 0 means that none was found.
  size_t firstTextRelocation = 0;
  uint64_t textSize = 0;
};

// Lets the reader itself find the places on an intact object, so the damage below does not depend
// on how the compiler laid the file out.
Offsets offsetsOf(const std::string& bytes) {
  Offsets offsets;
  std::string error;
  auto object = ElfRelocatable::read(bytes, error);
  EXPECT_TRUE(object.has_value()) << error;
  // The offsets stay zero, and the test's checks for nonzero offsets then stop it before any
  // damage is tried.
  if (!object) return offsets;
  // The 64-bit ELF header keeps the section table's offset at byte 40. Copied bytewise because the
  // string's data need not be aligned for a 64-bit read.
  std::memcpy(&offsets.sectionTable, bytes.data() + 40, 8);
  offsets.sectionCount = object->sections().size();
  for (size_t i = 0; i < object->sections().size(); ++i) {
    const ElfSection& section = object->sections()[i];
    offsets.sectionIndex[std::string(section.name)] = i;
    // Section headers are 64 bytes long: with a table at 1000, the header of section 3 starts at
    // 1000 + 3 * 64 = 1192.
    offsets.header[std::string(section.name)] = offsets.sectionTable + i * 64;
    if (section.name == ".rela.text") offsets.firstTextRelocation = section.offset;
    if (section.name == ".text") offsets.textSize = section.size;
  }
  for (size_t i = 0; i < object->symbols().size(); ++i) {
    if (object->symbols()[i].name == "entry") {
      // Symbol entries are 24 bytes long. The sum is right only while symbols() keeps the table's
      // own numbering, the null symbol at 0 included.
      offsets.entrySymbol = object->sections()[offsets.sectionIndex[".symtab"]].offset + i * 24;
    }
  }
  return offsets;
}

template <typename T>
void put(std::string& bytes, size_t at, T value) {
  // Writes sizeof(T) bytes in the host's order and checks no bounds: the caller names the width of
  // the field as T and must keep it inside the string.
  std::memcpy(bytes.data() + at, &value, sizeof(T));
}

TEST(ElfRelocatable, RefusesDamagedFields) {
  auto buffer = testing::compileObject(kPartIr, Machine::kFast);
  ASSERT_NE(buffer, nullptr);
  const std::string intact = bytesOf(*buffer);
  const Offsets o = offsetsOf(intact);
  // Offset 0 is the file header, so a zero here means not found; patching there would damage the
  // wrong field and still be refused.
  ASSERT_NE(o.entrySymbol, 0u);
  ASSERT_NE(o.firstTextRelocation, 0u);
  // Valid indices run from 0 to shnum - 1, so shnum itself is the first missing section. Held in
  // 16 bits like the header field it is written to.
  const auto shnum = static_cast<uint16_t>(o.sectionCount);
  const struct {
    const char* what;
    // Changes a copy of the object in place. The functions hold the offsets and the intact bytes
    // by reference, so both have to outlive the table.
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"magic", [](std::string& b) { b[0] = 0; }},
      {"32-bit class", [](std::string& b) { b[4] = 1; }},
      {"big-endian", [](std::string& b) { b[5] = 2; }},
      {"an executable", [](std::string& b) { put<uint16_t>(b, 16, llvm::ELF::ET_EXEC); }},
      {"another machine", [](std::string& b) { put<uint16_t>(b, 18, llvm::ELF::EM_386); }},
      {"section header size", [](std::string& b) { put<uint16_t>(b, 58, 40); }},
      {"section count past the end", [](std::string& b) { put<uint16_t>(b, 60, 0xffff); }},
      {"no sections", [](std::string& b) { put<uint16_t>(b, 60, 0); }},
      {"name table index", [shnum](std::string& b) { put<uint16_t>(b, 62, shnum); }},
      {"name table of another type",
       [&o](std::string& b) { put<uint32_t>(b, o.header.at(".strtab") + 4, llvm::ELF::SHT_PROGBITS); }},
      {"contents past the end", [&o](std::string& b) { put<uint64_t>(b, o.header.at(".text") + 24, b.size()); }},
      {"a size that wraps", [&o](std::string& b) { put<uint64_t>(b, o.header.at(".text") + 32, ~uint64_t{0}); }},
      {"zeroed data of any size (found by the fuzz target)",
       [&o](std::string& b) { put<uint64_t>(b, o.header.at(".bss") + 32, ~uint64_t{0}); }},
      {"alignment not a power of two", [&o](std::string& b) { put<uint64_t>(b, o.header.at(".text") + 48, 3); }},
      {"section name past its table", [&o](std::string& b) { put<uint32_t>(b, o.header.at(".text"), 0xffffff); }},
      {"a second symbol table",
       [&o](std::string& b) { put<uint32_t>(b, o.header.at(".text") + 4, llvm::ELF::SHT_SYMTAB); }},
      {"symbols in part of an entry",
       [&o, &intact](std::string& b) {
         uint64_t size;
         std::memcpy(&size, intact.data() + o.header.at(".symtab") + 32, 8);
         // One byte less than a multiple of 24 leaves a last entry of 23 bytes. The size is read
         // from the intact object and written to the copy.
         put<uint64_t>(b, o.header.at(".symtab") + 32, size - 1);
       }},
      {"symbol names not in a string table",
       [&o](std::string& b) {
         // Byte 40 of a section header is its link, which for a symbol table names the string
         // table; here it points to code.
         put<uint32_t>(b, o.header.at(".symtab") + 40, static_cast<uint32_t>(o.sectionIndex.at(".text")));
       }},
      {"first global past the end", [&o](std::string& b) { put<uint32_t>(b, o.header.at(".symtab") + 44, 0xffffff); }},
      {"symbol name past the strings", [&o](std::string& b) { put<uint32_t>(b, o.entrySymbol, 0xffffff); }},
      {"symbol of a missing section", [&o, shnum](std::string& b) { put<uint16_t>(b, o.entrySymbol + 6, shnum + 3); }},
      {"reserved section index", [&o](std::string& b) { put<uint16_t>(b, o.entrySymbol + 6, 0xff10); }},
      {"unknown binding", [&o](std::string& b) { b[o.entrySymbol + 4] = static_cast<char>(0x72); }},
      {"symbol past its section", [&o](std::string& b) { put<uint64_t>(b, o.entrySymbol + 8, o.textSize + 1); }},
      {"relocation of a missing symbol",
       [&o](std::string& b) {
         // The upper 32 bits of a relocation's info are the symbol's index and the lower 32 its
         // kind. The kind stays a known one, so the index alone is at fault.
         put<uint64_t>(b, o.firstTextRelocation + 8, (uint64_t{0xffffff} << 32) | llvm::ELF::R_X86_64_PLT32);
       }},
      {"relocation past its section", [&o](std::string& b) { put<uint64_t>(b, o.firstTextRelocation, o.textSize - 2); }},
      {"a relocation of an unknown kind past its section",
       [&o](std::string& b) {
         uint64_t info;
         std::memcpy(&info, b.data() + o.firstTextRelocation + 8, 8);
         // Keeps the symbol in the upper half and replaces the kind, so the symbol is still valid
         // when the place is checked.
         put<uint64_t>(b, o.firstTextRelocation + 8, (info & ~uint64_t{0xffffffff}) | 0x7f);
         // The offset is the first byte after the section. The width of an unknown kind is not
         // known either, but this place is outside for any width.
         put<uint64_t>(b, o.firstTextRelocation, o.textSize);
       }},
      {"relocations of a missing section",
       [&o, shnum](std::string& b) { put<uint32_t>(b, o.header.at(".rela.text") + 44, shnum + 1u); }},
      {"relocations without the symbol table", [&o](std::string& b) { put<uint32_t>(b, o.header.at(".rela.text") + 40, 0); }},
      {"relocations in part of an entry",
       [&o, &intact](std::string& b) {
         uint64_t size;
         std::memcpy(&size, intact.data() + o.header.at(".rela.text") + 32, 8);
         // Entries are 24 bytes, so eight bytes less leaves the last one with 16.
         put<uint64_t>(b, o.header.at(".rela.text") + 32, size - 8);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so one damage cannot hide behind that of an earlier case.
    std::string damaged = intact;
    c.damage(damaged);
    std::string error;
    // Tells that the object is refused, not by which check: a case has to leave the other fields
    // valid for its name to be true.
    EXPECT_FALSE(ElfRelocatable::read(damaged, error).has_value());
    EXPECT_NE(error, "");
  }
}

}  // namespace
}  // namespace quarix
