#pragma once
// Engine threads: AThread for long-lived workers with a stop signal, and
// startThread for plain fire-and-forget threads. Both are registered with
// the collector.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/sync_event.h"
#include "platform/threads.h"

namespace quarix {

// Base of the engine's worker threads. A subclass implements run and calls
// shouldStop in its loop (also as its idle wait). start, stop and the
// destructor belong to the thread that owns the object.
class AThread {
public:
  explicit AThread(const char* name);
  // Stops the thread first. A subclass whose run uses its own members must
  // call stop in its own destructor, before those members go.
  virtual ~AThread();
  AThread(const AThread&) = delete;
  AThread& operator=(const AThread&) = delete;

  // The thread body; the base does nothing and returns 0.
  virtual int run();

  // True when the thread runs (or was already running); false when it could
  // not be created (the id is then -1). A finished thread is reclaimed and a fresh one started
  // with a cleared stop signal.
  bool start();
  // Signals the stop event and waits without limit until run returns.
  // True also when no thread was running.
  bool stop();
  // Waits up to the given time for the stop signal; a true result consumes it.
  bool shouldStop(uint32_t milliseconds);

  // The kernel's id of the running thread, -1 while none runs.
  int32_t threadId() const { return threadId_.load(); }
  const std::string& name() const { return name_; }
  // True while a started thread has not yet returned from run.
  bool isRunning() const;

private:
  static void* threadEntry(void* self);
  void reclaimThread();

  std::string name_;
  std::atomic<int32_t> threadId_{-1};
  std::optional<platform::ThreadHandle> thread_;
  platform::SyncEvent stopEvent_{platform::SyncEvent::Reset::Automatic, false};
  platform::SyncEvent finished_{platform::SyncEvent::Reset::Manual, false};
  platform::SyncEvent started_{platform::SyncEvent::Reset::Automatic, false};
};

using ThreadFunction = void (*)(void* parameter);

// Starts a detached thread running entry(parameter) at the given priority
// (-2 lowest .. 2 highest, 3 time critical, anything else normal). Nobody
// joins it; it is reclaimed when entry returns. False when the thread cannot
// be created. An entry that runs script code calls initThreadSlots itself.
bool startThread(ThreadFunction entry, void* parameter, int priority);

// How much a startThread priority lowers (positive) or raises (negative) the
// new thread's nice value against its creator's.
int niceOffsetForThreadPriority(int priority);

// Names the calling thread for debuggers.
void nameThreadForDebugger(const char* name);

}  // namespace quarix
