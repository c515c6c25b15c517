#pragma once
// The JIT's compiler of one part: machine code from LLVM IR with one of two
// instruction selectors. Fast selection spends little time and makes plain
// code; full selection takes longer and makes better code. With fast
// selection on, a part whose code loops (a loop, or a function calling
// itself) still gets full selection: that is where a program spends its
// time. With fast selection off, every part gets full selection.

#include <memory>

#include <llvm/ExecutionEngine/Orc/CompileUtils.h>
#include <llvm/ExecutionEngine/Orc/IRCompileLayer.h>
#include <llvm/Target/TargetMachine.h>

namespace quarix {

class PartCompiler : public llvm::orc::IRCompileLayer::IRCompiler {
public:
  // `fast` may be null: then every part gets `full`.
  PartCompiler(std::unique_ptr<llvm::TargetMachine> fast, std::unique_ptr<llvm::TargetMachine> full);

  llvm::Expected<std::unique_ptr<llvm::MemoryBuffer>> operator()(llvm::Module& part) override;

  // True when a function of the module has a loop or calls itself.
  static bool loops(const llvm::Module& part);
  // True when the function's blocks form a loop.
  static bool hasLoop(const llvm::Function& function);

private:
  std::unique_ptr<llvm::TargetMachine> fastMachine_;
  std::unique_ptr<llvm::TargetMachine> fullMachine_;
  std::unique_ptr<llvm::orc::SimpleCompiler> fast_;
  llvm::orc::SimpleCompiler full_;
};

}  // namespace quarix
