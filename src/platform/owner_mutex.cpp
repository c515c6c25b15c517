/*
 * Pairs a recursive mutex with a record of its owning thread and lock depth, written only while
 * the mutex is held, so ownership can be checked without locking.
 */
#include "platform/owner_mutex.h"

namespace quarix::platform {

void OwnerMutex::takeOwnership() {
  owner_.store(std::this_thread::get_id());
  owned_.store(true);
  ++depth_;
}

void OwnerMutex::lock() {
  mutex_.lock();
  takeOwnership();
}

bool OwnerMutex::tryLock() {
  if (!mutex_.try_lock()) return false;
  takeOwnership();
  return true;
}

bool OwnerMutex::unlock() {
  if (!ownedByCallingThread()) return false;
  // The flag is cleared before the mutex is released; afterwards, it could wipe out the mark of a
  // new owner.
  if (--depth_ == 0) owned_.store(false);
  mutex_.unlock();
  return true;
}

bool OwnerMutex::ownedByCallingThread() const {
  return owned_.load() && owner_.load() == std::this_thread::get_id();
}

int32_t OwnerMutex::depth() const { return ownedByCallingThread() ? depth_ : 0; }

}  // namespace quarix::platform
