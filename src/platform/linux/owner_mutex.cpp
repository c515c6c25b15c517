/*
 * Wraps a recursive pthread mutex and records its owner and depth, so a thread can ask whether it
 * holds the lock. The records change only while the mutex is held; unlock by a non-owner returns
 * false and changes nothing.
 */
#include "platform/linux/owner_mutex.h"

namespace quarix::platform {

OwnerMutex::OwnerMutex() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex_, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

OwnerMutex::~OwnerMutex() { pthread_mutex_destroy(&mutex_); }

void OwnerMutex::lock() {
  pthread_mutex_lock(&mutex_);
  owner_.store(pthread_self());
  owned_.store(true);
  ++depth_;
}

bool OwnerMutex::tryLock() {
  if (pthread_mutex_trylock(&mutex_) != 0) return false;
  owner_.store(pthread_self());
  owned_.store(true);
  ++depth_;
  return true;
}

bool OwnerMutex::unlock() {
  if (!ownedByCallingThread()) return false;
  // After two locks, only the second unlock clears the ownership. This precedes the release, so it
  // cannot erase the next owner's mark.
  if (--depth_ == 0) owned_.store(false);
  pthread_mutex_unlock(&mutex_);
  return true;
}

bool OwnerMutex::ownedByCallingThread() const {
  return owned_.load() && pthread_equal(owner_.load(), pthread_self());
}

int32_t OwnerMutex::depth() const { return ownedByCallingThread() ? depth_ : 0; }

}  // namespace quarix::platform
