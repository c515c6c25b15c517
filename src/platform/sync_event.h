#pragma once
// An event object: threads wait until it is signalled. A manual-reset event
// stays signalled until reset; an automatic-reset event lets exactly one
// waiter through per signal and clears itself as that waiter passes.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quarix::platform {

inline constexpr int64_t kWaitForever = -1;

class SyncEvent {
public:
  enum class Reset { Manual, Automatic };

  SyncEvent(Reset reset, bool initiallySignalled);
  SyncEvent(const SyncEvent&) = delete;
  SyncEvent& operator=(const SyncEvent&) = delete;

  void set();
  void reset();

  // Waits up to the given milliseconds (kWaitForever: no limit; 0: poll).
  // True when the event was signalled; an automatic-reset event is then
  // cleared again.
  bool wait(int64_t timeoutMilliseconds);

  // The state at this instant, without consuming a signal.
  bool isSignalled() const;

private:
  const Reset reset_;
  bool signalled_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace quarix::platform
