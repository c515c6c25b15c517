#include "platform/sync_event.h"

#include <chrono>

namespace quarix::platform {

SyncEvent::SyncEvent(Reset reset, bool initiallySignalled) : reset_(reset), signalled_(initiallySignalled) {}

void SyncEvent::set() {
  // Notified under the lock: a waiter that sees the signal may destroy the
  // event at once, which it can only do once set has let the lock go.
  std::lock_guard guard(mutex_);
  signalled_ = true;
  if (reset_ == Reset::Manual) {
    changed_.notify_all();
  } else {
    changed_.notify_one();
  }
}

void SyncEvent::reset() {
  std::lock_guard guard(mutex_);
  signalled_ = false;
}

bool SyncEvent::wait(int64_t timeoutMilliseconds) {
  std::unique_lock guard(mutex_);
  auto isSet = [this] { return signalled_; };
  if (timeoutMilliseconds < 0) {
    changed_.wait(guard, isSet);
  } else if (!changed_.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds), isSet)) {
    return false;
  }
  if (reset_ == Reset::Automatic) signalled_ = false;
  return true;
}

bool SyncEvent::isSignalled() const {
  std::lock_guard guard(mutex_);
  return signalled_;
}

}  // namespace quarix::platform
