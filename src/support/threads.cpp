#include "support/threads.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "platform/threads.h"
#include "platform/monotonic_clock.h"
#include "support/log.h"
#include "support/thread_slots.h"

namespace quarix {
namespace {

// How long start and stop look at a thread to decide whether it still runs.
constexpr int64_t kAliveProbeMilliseconds = 50;

// startThread priorities as offsets of the nice value; a higher priority is
// a lower nice value.
constexpr std::array<std::pair<int, int>, 6> kPriorityNiceOffsets{{
    {-2, 10},   // lowest
    {-1, 5},    // below normal
    {0, 0},     // normal
    {1, -5},    // above normal
    {2, -10},   // highest
    {3, -20},   // time critical: the strongest the system allows
}};

constexpr int kLowestNice = 19;
constexpr int kHighestNice = -20;

struct StartRequest {
  ThreadFunction entry;
  void* parameter;
  int niceOffset;
};

void* plainThreadBody(void* argument) {
  std::unique_ptr<StartRequest> request(static_cast<StartRequest*>(argument));
  if (request->niceOffset != 0) {
    // Without privileges a raise is refused and the thread stays normal.
    const int nice = std::clamp(platform::callingThreadNice() + request->niceOffset, kHighestNice, kLowestNice);
    platform::setCallingThreadNice(nice);
  }
  request->entry(request->parameter);
  return nullptr;
}

}  // namespace

AThread::AThread(const char* name) : name_(name != nullptr ? name : "") {}

AThread::~AThread() { stop(); }

int AThread::run() { return 0; }

bool AThread::isRunning() const { return thread_.has_value() && !finished_.isSignalled(); }

bool AThread::start() {
  if (thread_ && !finished_.wait(kAliveProbeMilliseconds)) return true;
  reclaimThread();
  // A stop signal left from the previous run (set while that thread was
  // already ending) must not stop the new thread at once.
  stopEvent_.reset();
  finished_.reset();
  platform::ThreadHandle created{};
  if (!platform::createCollectorThread(&created, threadEntry, this, platform::ThreadJoin::Joinable)) {
    threadId_ = -1;
    return false;
  }
  thread_ = created;
  started_.wait(platform::kWaitForever);  // the thread has written its id
  return true;
}

bool AThread::stop() {
  if (!thread_) return true;
  if (!finished_.wait(kAliveProbeMilliseconds)) {
    stopEvent_.set();
    platform::yieldTimeSlice();
  }
  reclaimThread();
  return true;
}

bool AThread::shouldStop(uint32_t milliseconds) { return stopEvent_.wait(milliseconds); }

void AThread::reclaimThread() {
  if (!thread_) return;
  platform::joinCollectorThread(*thread_);
  thread_.reset();
  threadId_ = -1;
}

void* AThread::threadEntry(void* argument) {
  auto* self = static_cast<AThread*>(argument);
  self->threadId_ = platform::callingThreadId();
  self->started_.set();
  initThreadSlots();
  nameThreadForDebugger(self->name_.c_str());
  try {
    self->run();
  } catch (const std::exception& error) {
    logPrintf(kLogError, "AThread::run of '%s' ended by an exception: %s", self->name_.c_str(), error.what());
  } catch (...) {
    logPrintf(kLogError, "AThread::run of '%s' ended by an exception.", self->name_.c_str());
  }
  freeThreadSlots();
  // The owner may delete the object once it sees this; touch nothing after.
  self->finished_.set();
  return nullptr;
}

int niceOffsetForThreadPriority(int priority) {
  for (const auto& [value, offset] : kPriorityNiceOffsets) {
    if (value == priority) return offset;
  }
  return 0;
}

bool startThread(ThreadFunction entry, void* parameter, int priority) {
  if (entry == nullptr) {
    logPrintf(kLogError, "startThread: no entry function.");
    return false;
  }
  auto* request = new (std::nothrow) StartRequest{entry, parameter, niceOffsetForThreadPriority(priority)};
  if (request == nullptr) return false;
  platform::ThreadHandle created{};
  if (!platform::createCollectorThread(&created, plainThreadBody, request, platform::ThreadJoin::Detached)) {
    delete request;
    return false;
  }
  return true;
}

void nameThreadForDebugger(const char* name) { platform::setCallingThreadName(name); }

}  // namespace quarix
