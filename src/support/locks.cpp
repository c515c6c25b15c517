#include "support/locks.h"

#include <new>

#include "platform/owner_mutex.h"
#include "support/log.h"

namespace quarix {
namespace {

// Waiting for the writer to leave (first reader) or for the readers to leave
// (writer).
constexpr const char* kWaitingForHolderText = "Timeout waiting for mutex.";
constexpr const char* kWaitingForWriterText = "Timeout waiting for writer mutex.";
// Readers queued behind the first one.
constexpr const char* kWaitingAsReaderText = "Timeout waiting for reader mutex.";

}  // namespace

RwLock::RwLock(std::chrono::milliseconds warningInterval) : warningInterval_(warningInterval) {}

RwLock::~RwLock() = default;

template <typename Ready>
void RwLock::waitLogging(std::unique_lock<std::mutex>& guard, Ready ready, const char* timeoutText) {
  // A timed wait reads the clock first: only wait when there is something
  // to wait for (most takes of a lock find it free).
  if (ready()) return;
  ++waiters_;
  while (!changed_.wait_for(guard, warningInterval_, ready)) logPrintf(kLogWarning, "%s", timeoutText);
  --waiters_;
}

bool RwLock::callerIsWriter() const { return writerClaimed_ && writer_ == std::this_thread::get_id(); }

void RwLock::readLock() {
  std::unique_lock guard(mutex_);
  if (callerIsWriter()) {
    ++writerDepth_;
    return;
  }
  if (writerInside_) {
    const char* text = waitingReaders_ == 0 ? kWaitingForHolderText : kWaitingAsReaderText;
    ++waitingReaders_;
    waitLogging(guard, [this] { return !writerInside_; }, text);
    --waitingReaders_;
  }
  ++readers_;
}

void RwLock::readUnlock() {
  std::unique_lock guard(mutex_);
  if (callerIsWriter()) {
    guard.unlock();
    writeUnlock();
    return;
  }
  if (readers_ <= 0) {
    logPrintf(kLogError, "RwLock::readUnlock: the lock is not held for reading.");
    return;
  }
  if (--readers_ == 0 && waiters_ > 0) changed_.notify_all();
}

void RwLock::writeLock() {
  std::unique_lock guard(mutex_);
  if (callerIsWriter()) {
    ++writerDepth_;
    return;
  }
  waitLogging(guard, [this] { return !writerClaimed_; }, kWaitingForWriterText);
  writerClaimed_ = true;
  writer_ = std::this_thread::get_id();
  // Readers are preferred: those that hold the lock and those that queued
  // behind the previous writer go first.
  waitLogging(guard, [this] { return readers_ == 0 && waitingReaders_ == 0; }, kWaitingForHolderText);
  writerInside_ = true;
  writerDepth_ = 1;
}

void RwLock::writeUnlock() {
  std::unique_lock guard(mutex_);
  if (!callerIsWriter() || !writerInside_) {
    logPrintf(kLogError, "RwLock::writeUnlock: the calling thread does not hold the write lock.");
    return;
  }
  if (--writerDepth_ > 0) return;
  writerClaimed_ = false;
  writerInside_ = false;
  if (waiters_ > 0) changed_.notify_all();
}

int32_t RwLock::readerCount() const {
  std::lock_guard guard(mutex_);
  return readers_;
}

bool RwLock::writerHolds() const {
  std::lock_guard guard(mutex_);
  return writerInside_;
}

struct CriticalSection {
  platform::OwnerMutex mutex;
};

int criticalSectionCreate(CriticalSectionHandle* handle) {
  if (handle == nullptr) return -1;
  *handle = new (std::nothrow) CriticalSection;
  return *handle != nullptr ? 0 : -1;
}

int criticalSectionDestroy(CriticalSectionHandle handle) {
  if (handle == nullptr) return -1;
  delete handle;
  return 0;
}

int criticalSectionEnter(CriticalSectionHandle handle) {
  if (handle == nullptr) return -1;
  handle->mutex.lock();
  return 0;
}

int criticalSectionLeave(CriticalSectionHandle handle) {
  if (handle == nullptr) return -1;
  if (!handle->mutex.unlock()) {
    logPrintf(kLogError, "criticalSectionLeave: the calling thread has not entered the critical section.");
    return -1;
  }
  return 0;
}

}  // namespace quarix
