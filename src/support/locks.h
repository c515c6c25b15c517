#pragma once
// The engine's two locks. RwLock: many readers or one writer, readers
// preferred, the writer may lock again recursively. Critical sections: a
// recursive mutex behind an opaque handle.
//
// Every RwLock wait logs a warning after 10,000 ms and then keeps waiting:
// a stuck lock shows in the log instead of hanging silently, and nobody ever
// enters while another thread holds the lock.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <string>

namespace quarix {

inline constexpr std::chrono::milliseconds kLockWaitWarningInterval{10000};

class RwLock {
public:
  // The interval is the time between warnings of a long wait.
  explicit RwLock(std::chrono::milliseconds warningInterval = kLockWaitWarningInterval);
  ~RwLock();
  RwLock(const RwLock&) = delete;
  RwLock& operator=(const RwLock&) = delete;

  // Shared access. The thread that holds the write lock may also take the
  // read lock (it counts as one more nesting of its write lock).
  void readLock();
  void readUnlock();
  // Exclusive access; recursive for the owning thread. A thread that holds
  // only the read lock must not ask for the write lock: it would wait for
  // itself, logging a warning every interval.
  void writeLock();
  void writeUnlock();

  const std::string& name() const { return name_; }
  void setName(const std::string& name) { name_ = name; }

  // Snapshots for diagnostics and tests.
  int32_t readerCount() const;
  bool writerHolds() const;

  class ReadHolder {
  public:
    explicit ReadHolder(RwLock& lock) : lock_(lock) { lock_.readLock(); }
    ~ReadHolder() { lock_.readUnlock(); }
    ReadHolder(const ReadHolder&) = delete;
    ReadHolder& operator=(const ReadHolder&) = delete;

  private:
    RwLock& lock_;
  };

  class WriteHolder {
  public:
    explicit WriteHolder(RwLock& lock) : lock_(lock) { lock_.writeLock(); }
    ~WriteHolder() { lock_.writeUnlock(); }
    WriteHolder(const WriteHolder&) = delete;
    WriteHolder& operator=(const WriteHolder&) = delete;

  private:
    RwLock& lock_;
  };

private:
  template <typename Ready>
  void waitLogging(std::unique_lock<std::mutex>& guard, Ready ready, const char* timeoutText);
  bool callerIsWriter() const;

  const std::chrono::milliseconds warningInterval_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int32_t readers_ = 0;
  int32_t waitingReaders_ = 0;
  int32_t waiters_ = 0;  // threads in waitLogging, to be woken by a release
  bool writerClaimed_ = false;  // a writer owns the writer slot
  bool writerInside_ = false;   // ... and has entered (no readers left)
  std::thread::id writer_{};
  int32_t writerDepth_ = 0;
  std::string name_;
};

// Opaque handle of a critical section.
struct CriticalSection;
using CriticalSectionHandle = CriticalSection*;

// Each returns 0, or -1 for a null handle (Create: a null out pointer or a
// failed allocation, which stores a null handle).
int criticalSectionCreate(CriticalSectionHandle* handle);
int criticalSectionDestroy(CriticalSectionHandle handle);
// Waits without a time limit; the owning thread may enter again.
int criticalSectionEnter(CriticalSectionHandle handle);
int criticalSectionLeave(CriticalSectionHandle handle);

}  // namespace quarix
