// Which parts the JIT compiles with full instruction selection: those whose
// code loops, a loop or a function calling itself, seen in the IR as it
// reaches the compiler.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <llvm/AsmParser/Parser.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/SourceMgr.h>

#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/Support/TargetSelect.h>

#include "compiler/tiers/part_compiler.h"

namespace quarix {
namespace {

struct Case {
  const char* why;
  const char* ir;
  bool loops;
};

TEST(PartCompiler, PartsThatLoopAreFound) {
  const Case cases[] = {
      {"straight-line code", "define i32 @f(i32 %x) {\n  %y = add i32 %x, 1\n  ret i32 %y\n}\n", false},
      {"branches without a way back",
       "define i32 @f(i1 %c) {\nentry:\n  br i1 %c, label %a, label %b\na:\n  br label %b\nb:\n  ret i32 0\n}\n", false},
      {"a loop", "define void @f(i32 %n) {\nentry:\n  br label %head\nhead:\n  %i = phi i32 [0, %entry], [%j, %head]\n"
                 "  %j = add i32 %i, 1\n  %done = icmp eq i32 %j, %n\n  br i1 %done, label %out, label %head\nout:\n"
                 "  ret void\n}\n",
       true},
      {"a function calling itself", "define i32 @f(i32 %x) {\n  %y = call i32 @f(i32 %x)\n  ret i32 %y\n}\n", true},
      {"a call of another function", "declare i32 @g(i32)\ndefine i32 @f(i32 %x) {\n  %y = call i32 @g(i32 %x)\n"
                                     "  ret i32 %y\n}\n",
       false},
      {"declarations only", "declare i32 @g(i32)\n", false},
  };
  for (const Case& c : cases) {
    llvm::LLVMContext context;
    llvm::SMDiagnostic error;
    std::unique_ptr<llvm::Module> module = llvm::parseAssemblyString(c.ir, error, context);
    ASSERT_NE(module, nullptr) << c.why << ": " << error.getMessage().str();
    EXPECT_EQ(PartCompiler::loops(*module), c.loops) << c.why;
  }
}

// The layout the JIT starts with, before any machine exists, is the one a
// machine for this host reports; a target it does not know asks a machine.
TEST(PartCompiler, KnownDataLayoutIsTheMachines) {
  llvm::InitializeNativeTarget();
  auto host = llvm::orc::JITTargetMachineBuilder::detectHost();
  ASSERT_TRUE(static_cast<bool>(host)) << llvm::toString(host.takeError());
  auto fromMachine = host->getDefaultDataLayoutForTarget();
  ASSERT_TRUE(static_cast<bool>(fromMachine)) << llvm::toString(fromMachine.takeError());
  const std::optional<llvm::DataLayout> known = PartCompiler::knownDataLayout(host->getTargetTriple());
  if (host->getTargetTriple().getArch() == llvm::Triple::x86_64) {
    ASSERT_TRUE(known.has_value());
  }
  if (known) {
    EXPECT_EQ(known->getStringRepresentation(), fromMachine->getStringRepresentation());
  }
  EXPECT_FALSE(PartCompiler::knownDataLayout(llvm::Triple("aarch64-unknown-linux-gnu")).has_value());
  EXPECT_FALSE(PartCompiler::knownDataLayout(llvm::Triple("x86_64-pc-windows-msvc")).has_value());
}

}  // namespace
}  // namespace quarix
