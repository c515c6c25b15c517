#pragma once
// A recursive mutex that knows its owner: the owning thread may lock it again
// and must unlock it as often as it locked it.

#include <atomic>
#include <cstdint>
#include <pthread.h>

namespace quarix::platform {

class OwnerMutex {
public:
  OwnerMutex();
  ~OwnerMutex();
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
  pthread_mutex_t mutex_;
  std::atomic<pthread_t> owner_{};
  std::atomic<bool> owned_{false};
  int32_t depth_ = 0;  // changed only by the owner
};

}  // namespace quarix::platform
