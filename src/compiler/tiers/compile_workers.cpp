#include "compiler/tiers/compile_workers.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "support/system_heap_threads.h"
#include "support/log.h"

namespace quarix {

size_t CompileWorkers::count() {
  const size_t cores = std::thread::hardware_concurrency();
  // The asking thread compiles a chunk too.
  if (cores <= 1) return 0;
  return std::min(cores - 1, kMostWorkers);
}

CompileWorkers* CompileWorkers::shared() {
  // Lives to the end of the process: its threads wait on it until then.
  static CompileWorkers* workers = [] {
    const size_t threads = count();
    if (threads == 0) return static_cast<CompileWorkers*>(nullptr);
    auto* made = new CompileWorkers;
    if (!made->start(threads)) return static_cast<CompileWorkers*>(nullptr);
    return made;
  }();
  return workers;
}

bool CompileWorkers::start(size_t threads) {
  size_t started = 0;
  for (; started < threads; ++started) {
    try {
      // Not registered with the collector: they hold no script objects, and
      // a collection need not stop them.
      std::thread(&CompileWorkers::run, this).detach();
    } catch (const std::system_error& error) {
      logPrintf(kLogWarning, "compile workers: thread %zu of %zu not started: %s", started + 1, threads, error.what());
      break;
    }
  }
  return started != 0;
}

void CompileWorkers::submit(std::function<void()> job) {
  {
    std::lock_guard hold(mutex_);
    jobs_.push_back(std::move(job));
  }
  waiting_.notify_one();
}

void CompileWorkers::run() {
  useSystemHeapOnThisThread();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock hold(mutex_);
      waiting_.wait(hold, [this] { return !jobs_.empty(); });
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

llvm::Expected<llvm::TargetMachine*> CompileWorkers::threadMachine(const llvm::orc::JITTargetMachineBuilder& builder,
                                                                   bool fast) {
  // Kept to the end of the thread's life, which is the process's.
  thread_local llvm::TargetMachine* machines[2] = {nullptr, nullptr};
  llvm::TargetMachine*& machine = machines[fast ? 1 : 0];
  if (machine != nullptr) return machine;
  llvm::orc::JITTargetMachineBuilder copy = builder;
  auto made = copy.createTargetMachine();
  if (!made) return made.takeError();
  machine = made->release();
  return machine;
}

}  // namespace quarix
