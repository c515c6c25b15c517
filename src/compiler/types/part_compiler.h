#pragma once
// The JIT's compiler of one part: machine code from LLVM IR with one of two
// machines. The fast one selects instructions fast and runs none of the
// machine passes that pay off in loops (its code runs once per call); the
// full one selects fully at the default level and makes better code. With
// fast selection on, a part whose code loops (a loop, or a function calling
// itself) still gets the full machine: that is where a program spends its
// time, and the code of a part outside its loops is compiled apart (see
// run_once_functions.h). A part marked for the cheap tier gets the fast
// machine although it loops: its hot functions are compiled again later
// (see tiering.h). With fast selection off, every part gets the full
// machine.

#include <memory>
#include <mutex>

#include <llvm/ExecutionEngine/Orc/CompileUtils.h>
#include <llvm/ExecutionEngine/Orc/IRCompileLayer.h>
#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/Target/TargetMachine.h>

namespace quarix {

class PartCompiler : public llvm::orc::IRCompileLayer::IRCompiler {
public:
  // `first` is the fast machine when `fastSelection`, else the full one.
  // The full machine of a fast compiler is made from `builder` when the
  // first part that loops arrives: many programs never have one, and a
  // machine costs a good part of a short program's start.
  PartCompiler(llvm::orc::JITTargetMachineBuilder builder, std::unique_ptr<llvm::TargetMachine> first,
               bool fastSelection);

  llvm::Expected<std::unique_ptr<llvm::MemoryBuffer>> operator()(llvm::Module& part) override;

  // True when a function of the module has a loop or calls itself.
  static bool loops(const llvm::Module& part);
  // True when the function's blocks form a loop.
  static bool hasLoop(const llvm::Function& function);

private:
  llvm::Expected<llvm::orc::SimpleCompiler*> fullCompiler();

  llvm::orc::JITTargetMachineBuilder builder_;
  std::unique_ptr<llvm::TargetMachine> fastMachine_;
  std::unique_ptr<llvm::TargetMachine> fullMachine_;
  std::unique_ptr<llvm::orc::SimpleCompiler> fast_;
  std::unique_ptr<llvm::orc::SimpleCompiler> full_;
  std::mutex making_;
};

}  // namespace quarix
