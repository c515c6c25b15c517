#pragma once
// The threads that compile chunks of a big part beside the thread that
// asked for it (see split_compile_layer.h). Started when the first big
// part is compiled, so a program made only of small parts never starts
// them; never started on a machine with one core. Each thread keeps its
// own target machines, made once: LLVM's contexts and machines are not
// shared between threads.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/Target/TargetMachine.h>

namespace quarix {

class CompileWorkers {
public:
  // How many threads the process's workers have, or would have once
  // started: from the cores there are, at most kMostWorkers; 0 on one core.
  static size_t count();
  // The process's workers, started on the first call; null when count()
  // is 0 or no thread could be started (logged).
  static CompileWorkers* shared();

  // Runs `job` on one of the threads, later.
  void submit(std::function<void()> job);

  // The calling thread's own machine made from `builder` for the kind
  // `fast` names (the first builder given for a kind makes it); null with
  // the error when it cannot be made. Lives as long as the thread.
  static llvm::Expected<llvm::TargetMachine*> threadMachine(const llvm::orc::JITTargetMachineBuilder& builder,
                                                            bool fast);

  static constexpr size_t kMostWorkers = 7;

private:
  CompileWorkers() = default;
  bool start(size_t threads);
  void run();

  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<std::function<void()>> jobs_;
};

}  // namespace quarix
