#pragma once
// Relocatable objects made from IR text by the machines the JIT uses: the
// fast one (small code model, position-independent) and the full one (the
// JIT's default, large code model).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <llvm/AsmParser/Parser.h>
#include <llvm/ExecutionEngine/Orc/CompileUtils.h>
#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/SourceMgr.h>
#include <llvm/Support/TargetSelect.h>

#include "compiler/linker/jit_code_arena.h"

namespace quarix::testing {

enum class Machine { kFast, kFull };

inline const char* machineName(Machine machine) {
  switch (machine) {
    case Machine::kFast: return "fast";
    case Machine::kFull: return "full";
  }
  return "?";
}

inline llvm::orc::JITTargetMachineBuilder machineBuilder(Machine machine) {
  llvm::InitializeNativeTarget();
  llvm::InitializeNativeTargetAsmPrinter();
  auto builder = llvm::orc::JITTargetMachineBuilder::detectHost();
  EXPECT_TRUE(static_cast<bool>(builder));
  if (machine == Machine::kFast) {
    builder->setCodeGenOptLevel(llvm::CodeGenOptLevel::None);
    builder->getOptions().EnableFastISel = true;
    JitCodeArena::useSmallPositionIndependentCode(*builder);
  }
  return std::move(*builder);
}

// The object of `ir` (a module's text) compiled by `machine`; null (a test
// failure) when the text does not parse.
inline std::unique_ptr<llvm::MemoryBuffer> compileObject(const std::string& ir, Machine machine,
                                                         const std::string& name = "object") {
  auto target = machineBuilder(machine).createTargetMachine();
  EXPECT_TRUE(static_cast<bool>(target));
  llvm::LLVMContext context;
  llvm::SMDiagnostic error;
  std::unique_ptr<llvm::Module> module = llvm::parseAssemblyString(ir, error, context);
  EXPECT_NE(module, nullptr) << error.getMessage().str();
  if (module == nullptr) return nullptr;
  module->setModuleIdentifier(name);
  module->setDataLayout((*target)->createDataLayout());
  module->setTargetTriple((*target)->getTargetTriple().str());
  llvm::orc::SimpleCompiler compile(**target);
  auto object = compile(*module);
  EXPECT_TRUE(static_cast<bool>(object));
  if (!object) {
    llvm::consumeError(object.takeError());
    return nullptr;
  }
  return std::move(*object);
}

}  // namespace quarix::testing
