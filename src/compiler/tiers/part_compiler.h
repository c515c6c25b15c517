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
#include <optional>

#include <llvm/ExecutionEngine/Orc/CompileUtils.h>
#include <llvm/ExecutionEngine/Orc/IRCompileLayer.h>
#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/IR/DataLayout.h>
#include <llvm/Target/TargetMachine.h>
#include <llvm/TargetParser/Triple.h>

namespace quarix {

class PartCompiler : public llvm::orc::IRCompileLayer::IRCompiler {
public:
  // Machines are made from `builder` (set up for the fast machine when
  // `fastSelection`, else the full one) when the first part that needs each
  // arrives: a machine costs a good part of a short program's start, many
  // programs never have a part that loops, and a program whose parts all
  // come from the code cache needs none. Each machine's data layout must be
  // `layout`, the one the JIT's modules are made with.
  PartCompiler(llvm::orc::JITTargetMachineBuilder builder, llvm::DataLayout layout, bool fastSelection);

  llvm::Expected<std::unique_ptr<llvm::MemoryBuffer>> operator()(llvm::Module& part) override;

  // Which machine a part gets (see above): true for the fast one. A part
  // compiled in chunks (split_compile_layer.h) is judged whole, so that all
  // its chunks get the same machine.
  bool wantsFastMachine(const llvm::Module& part) const;
  // Compiles with the machine chosen for the whole part.
  llvm::Expected<std::unique_ptr<llvm::MemoryBuffer>> compileWith(llvm::Module& part, bool fast);
  // The description of a machine made as machine(fast) makes it, for a
  // thread that needs one of its own.
  llvm::orc::JITTargetMachineBuilder machineBuilder(bool fast) const;

  // The machine optimisation tunes for: the one `builder` describes (the
  // fast and the full one share their subtarget's costs). Made now if need
  // be; null (logged) when it cannot be made.
  llvm::TargetMachine* tuningMachine();

  // True when a function of the module has a loop or calls itself.
  static bool loops(const llvm::Module& part);
  // True when the function's blocks form a loop.
  static bool hasLoop(const llvm::Function& function);

  // The data layout LLVM gives the target, when it is known without making
  // a machine (x86-64 ELF); checked against each machine made.
  static std::optional<llvm::DataLayout> knownDataLayout(const llvm::Triple& triple);

private:
  struct Machine {
    std::unique_ptr<llvm::TargetMachine> target;
    std::unique_ptr<llvm::orc::SimpleCompiler> compiler;
  };
  llvm::Expected<Machine*> machine(bool fast);

  llvm::orc::JITTargetMachineBuilder builder_;
  llvm::DataLayout layout_;
  bool fastSelection_;
  Machine fast_;
  Machine full_;
  std::mutex making_;
};

}  // namespace quarix
