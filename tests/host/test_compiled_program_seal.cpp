// The file --compile writes: bitcode in LLVM's wrapper with a digest after
// it. LLVM's reader takes the whole file; the loader refuses a damaged one
// before that reader sees the bytes.
#include <gtest/gtest.h>

#include <string>

#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/raw_ostream.h>

#include "host/compiled_program_seal.h"

namespace quarix {
namespace {

// The bitcode of a module with one function "answer" returning 42.
std::string smallProgram() {
  // The module lives and dies inside this call. Only its serialized bytes leave, so the result
  // refers to no LLVM object.
  llvm::LLVMContext context;
  llvm::Module module("program", context);
  auto* type = llvm::FunctionType::get(llvm::Type::getInt32Ty(context), false);
  auto* function = llvm::Function::Create(type, llvm::Function::ExternalLinkage, "answer", module);
  llvm::IRBuilder<> builder(llvm::BasicBlock::Create(context, "entry", function));
  builder.CreateRet(builder.getInt32(42));
  std::string bitcode;
  llvm::raw_string_ostream out(bitcode);
  llvm::WriteBitcodeToFile(module, out);
  // Flushing before the return makes sure bitcode holds all that was written, even if the stream
  // buffers.
  out.flush();
  return bitcode;
}

// The pointer borrows the string's buffer, so the string must outlive its use and stay unchanged
// meanwhile.
const uint8_t* bytesOf(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

std::optional<std::string_view> bitcodeIn(const std::string& file) { return sealedBitcode(bytesOf(file), file.size()); }

// Reads four bytes with the lowest first: bytes 14 00 00 00 in hex give 0x14, which is 20. The
// caller makes sure that at + 4 does not pass the end.
uint32_t u32At(const std::string& s, size_t at) {
  uint32_t value = 0;
  // Going through uint8_t keeps a byte such as 0xC0 from being sign-extended where char is signed,
  // which would set the upper bits of value.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return value;
}

TEST(CompiledProgramSeal, AnIntactFileGivesItsBitcodeAndLlvmReadsTheWholeFile) {
  const std::string bitcode = smallProgram();
  const std::string sealed = sealCompiledProgram(bitcode);
  // This has to hold before the header is read, because u32At does no bounds check of its own.
  ASSERT_EQ(sealed.size(), kCompiledProgramHeaderSize + bitcode.size() + kCompiledProgramSealSize);
  EXPECT_EQ(sealed.substr(0, 4), std::string("\xDE\xC0\x17\x0B", 4));
  EXPECT_EQ(u32At(sealed, 4), 0u) << "wrapper version";
  EXPECT_EQ(u32At(sealed, 8), kCompiledProgramHeaderSize) << "bitcode offset";
  EXPECT_EQ(u32At(sealed, 12), bitcode.size()) << "bitcode size";
  const auto inside = bitcodeIn(sealed);
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(*inside, bitcode);

  // The digest after the stream is outside what the header gives LLVM.
  llvm::LLVMContext context;
  // The buffer reference owns nothing, so sealed has to stay alive during parsing. The context is
  // declared before the module because the module must be destroyed first.
  auto module = llvm::parseBitcodeFile(llvm::MemoryBufferRef(sealed, "sealed"), context);
  // The message is evaluated only when the assertion fails, so takeError is asked only of a result
  // that holds an error.
  ASSERT_TRUE(static_cast<bool>(module)) << llvm::toString(module.takeError());
  EXPECT_NE((*module)->getFunction("answer"), nullptr);
}

TEST(CompiledProgramSeal, DamagedOrUnsealedFilesAreRefused) {
  const std::string bitcode = smallProgram();
  const std::string sealed = sealCompiledProgram(bitcode);
  struct Case {
    const char* why;
    std::string bytes;
  };
  // XOR with a nonzero mask changes the byte whatever it held: 0x0B at offset 3 becomes 0x0A with
  // mask 0x01. It works on a copy, so the cases don't build on each other's damage.
  auto flipped = [&](size_t at, uint8_t bits) {
    std::string copy = sealed;
    copy[at] = static_cast<char>(static_cast<uint8_t>(copy[at]) ^ bits);
    return copy;
  };
  // The seal is the tail of the file, so this is the offset of its first byte.
  const size_t mark = sealed.size() - kCompiledProgramSealSize;
  const Case cases[] = {
      {"bare bitcode (from llvm-as, or by hand)", bitcode},
      {"bitcode with the digest appended, as earlier engines wrote it", sealed.substr(kCompiledProgramHeaderSize)},
      {"one bit of the bitcode changed", flipped(kCompiledProgramHeaderSize + bitcode.size() / 2, 0x01)},
      {"the wrapper magic changed", flipped(3, 0x01)},
      {"the wrapper version changed", flipped(4, 0x01)},
      {"the bitcode offset changed", flipped(8, 0x04)},
      {"the bitcode size changed", flipped(12, 0x04)},
      {"the CPU type changed", flipped(16, 0x01)},
      {"the mark changed", flipped(mark, 0x20)},
      {"one bit of the digest changed", flipped(sealed.size() - 1, 0x80)},
      {"cut short by one byte", sealed.substr(0, sealed.size() - 1)},
      {"cut short by four bytes", sealed.substr(0, sealed.size() - 4)},
      {"more bytes after the digest", sealed + "xxxx"},
      {"a header alone", sealed.substr(0, kCompiledProgramHeaderSize)},
      {"empty", ""},
  };
  for (const Case& c : cases) EXPECT_FALSE(bitcodeIn(c.bytes).has_value()) << c.why;
  // A null pointer needs its own check, since an empty std::string still hands over a non-null
  // one.
  EXPECT_FALSE(sealedBitcode(nullptr, 0).has_value());
}

// The check goes by how the file begins, not by whether it is sealed. Bare bitcode therefore
// counts as a program here although the test above has it refused, and a beginning shorter than
// the magic counts as source.
TEST(CompiledProgramSeal, FilesThatBeginAsCompiledPrograms) {
  struct Case {
    std::string bytes;
    bool compiled;
    const char* why;
  };
  const Case cases[] = {
      {sealCompiledProgram(smallProgram()), true, "what --compile writes"},
      {smallProgram(), true, "bare bitcode: read as a program, then refused"},
      {std::string("BC\xC0", 3), false, "three bytes of the bitcode magic are source text"},
      {std::string("\xDE\xC0\x17", 3), false, "three bytes of the wrapper magic are source text"},
      {"PRINTLN 1\n", false, "source text"},
  };
  for (const Case& c : cases) EXPECT_EQ(looksLikeCompiledProgram(bytesOf(c.bytes), c.bytes.size()), c.compiled) << c.why;
  EXPECT_FALSE(looksLikeCompiledProgram(nullptr, 0));
}

}  // namespace
}  // namespace quarix
