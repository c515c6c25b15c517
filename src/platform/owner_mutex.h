#pragma once
// A recursive mutex that knows its owner: the owning thread may lock it again
// and must unlock it as often as it locked it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace quarix::platform {

class OwnerMutex {
public:
  OwnerMutex() = default;
  OwnerMutex(const OwnerMutex&) = delete;
  OwnerMutex& operator=(const OwnerMutex&) = delete;

  // Waits without a time limit.
  void lock();
  bool tryLock();
  // False (and nothing changes) when the calling thread does not own it.
  bool unlock();

  bool ownedByCallingThread() const;
  // How often the owner has locked it; 0 when unowned.
  int32_t depth() const;

private:
  void takeOwnership();

  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  std::atomic<bool> owned_{false};
  int32_t depth_ = 0;  // changed only by the owner
};

}  // namespace quarix::platform
