#pragma once
// A lock for critical sections of a few instructions that are taken very
// often (the recycle pools): one atomic exchange to enter, one store to
// leave. Not recursive. A waiter spins briefly, then yields its time slice,
// so a holder that was preempted gets the processor back.

#include <atomic>
#include <thread>

namespace quarix {

class SpinLock {
public:
  void lock() {
    for (int spins = 0;; ++spins) {
      if (!locked_.exchange(true, std::memory_order_acquire)) return;
      while (locked_.load(std::memory_order_relaxed)) {
        if (++spins > kSpinsBeforeYield) {
          std::this_thread::yield();
        } else {
          relax();
        }
      }
    }
  }
  void unlock() { locked_.store(false, std::memory_order_release); }

private:
  static void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  static constexpr int kSpinsBeforeYield = 100;
  std::atomic<bool> locked_{false};
};

}  // namespace quarix
