#include "objects/process/process_object.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gc/gc_allocator.h>

#include "objects/core/object_natives.h"
#include "objects/io/command_line_words.h"
#include "objects/messaging/messaging.h"
#include "objects/process/process_windows_watch.h"
#include "platform/child_process.h"
#include "support/log.h"
#include "support/memory.h"
#include "objects/io/io_paths.h"
#include "support/service_registry.h"
#include "support/shared_member.h"
#include "support/thread_slots.h"
#include "support/threads.h"

namespace quarix {
namespace {

platform::ChildProcesses& childProcesses() {
  platform::ChildProcesses* installed = services().find<platform::ChildProcesses>();
  return installed ? *installed : platform::systemChildProcesses();
}

int pidfdOf(ProcessRecord* record) {
  void* handle = observe(record->processHandle);
  return handle == nullptr ? -1 : static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

void* handleOfPidfd(int pidfd) { return reinterpret_cast<void*>(static_cast<intptr_t>(pidfd)); }

// Keeps a process descriptor from being closed by the completion thread
// while close sends a signal through it.
std::mutex& descriptorLock() {
  static std::mutex lock;
  return lock;
}

// Follows one program to its end. The record sits in memory the collector
// scans for as long as the program runs, so a script dropping its last
// reference cannot free the record under this thread.
class CompletionThread : public AThread {
public:
  CompletionThread(ProcessRecord* record, platform::Child child) : AThread("CompletionThread"), child_(child) {
    root_ = static_cast<ProcessRecord**>(gcMallocUncollectable(sizeof(ProcessRecord*)));
    if (root_ != nullptr) *root_ = record;
  }
  ~CompletionThread() override {
    stop();
    if (root_ != nullptr) trackedDelete(root_, __FILE__, __LINE__);
  }

  // True once the program has ended and the record is reset: the thread
  // then only tells the layer and returns, so joining it waits no longer.
  bool programEnded() const { return programEnded_.load(); }

  int run() override {
    ProcessRecord* record = root_ != nullptr ? *root_ : nullptr;
    initThreadSlots();
    childProcesses().wait(child_, -1, nullptr);
    {
      std::lock_guard<std::mutex> guard(descriptorLock());
      childProcesses().closeChild(&child_);
      if (record != nullptr) {
        publish(record->pid, 0);
        publish<void*>(record->threadHandle, nullptr);
        publish<void*>(record->processHandle, nullptr);
        publish(record->processHwnd, 0);
        publish(record->state, kProcessIdle);
      }
    }
    programEnded_.store(true);
    MessagingHost* host = messagingHost();
    if (record != nullptr && host != nullptr && record->header.layer != nullptr) {
      host->postComplete(record->header.layer, record);
    }
    // Done with the record: it may go once nothing else holds it.
    if (root_ != nullptr) *root_ = nullptr;
    freeThreadSlots();
    return 0;
  }

private:
  platform::Child child_;
  ProcessRecord** root_ = nullptr;
  std::atomic<bool> programEnded_{false};
};

// Threads whose program has not ended are never waited for (an ending
// engine must not wait on another program); those of ended programs are
// joined on the next open, and at a normal end of the process (the
// engine itself ends without one).
std::mutex threadsLock;
std::vector<std::unique_ptr<CompletionThread>>& completionThreads() {
  static auto* threads = new std::vector<std::unique_ptr<CompletionThread>>();
  return *threads;
}

void reclaimFinishedThreads() {
  std::vector<std::unique_ptr<CompletionThread>> done;
  {
    std::lock_guard<std::mutex> guard(threadsLock);
    auto& threads = completionThreads();
    for (auto it = threads.begin(); it != threads.end();) {
      if ((*it)->programEnded()) {
        done.push_back(std::move(*it));
        it = threads.erase(it);
      } else {
        ++it;
      }
    }
  }
}

bool startCompletionThread(ProcessRecord* record, const platform::Child& child) {
  static const bool reclaimedAtExit = std::atexit(reclaimFinishedThreads) == 0;
  (void)reclaimedAtExit;
  auto thread = std::make_unique<CompletionThread>(record, child);
  CompletionThread* started = thread.get();
  std::lock_guard<std::mutex> guard(threadsLock);
  if (!started->start()) return false;
  completionThreads().push_back(std::move(thread));
  return true;
}

// The program may end while a request is on its way to it, and then its
// completion thread has already reset the record: a state set after that
// would leave an ended program's record busy for good (open refuses it).
void publishWhileRunning(ProcessRecord* record, int32_t state) {
  std::lock_guard<std::mutex> guard(descriptorLock());
  if (observe(record->state) != kProcessIdle) publish(record->state, state);
}

bool changeShow(ProcessRecord* record, platform::WindowShow how, int32_t state) {
  if (record == nullptr || observe(record->state) == kProcessIdle) return false;
  const int32_t window = observe(record->processHwnd);
  if (window != 0) processWindows().show(static_cast<uint32_t>(window), how);
  publishWhileRunning(record, state);
  return true;
}

}  // namespace

int32_t initRecordZero4(void* record) {
  if (record == nullptr) return 0;
  initObjectHeader(record);
  std::memset(static_cast<char*>(record) + sizeof(ObjectHeaderLayout), 0, 4 * sizeof(int32_t));
  return 0;
}

void processInit(ProcessRecord* record) {
  if (record == nullptr) return;
  record->state = kProcessIdle;
  record->pid = 0;
  record->threadHandle = nullptr;
  record->processHandle = nullptr;
  record->processHwnd = 0;
  record->hook = nullptr;
  record->startMinimized = false;
}

void processDestroy(ProcessRecord*) {}

bool openProcess(ProcessRecord* record, ScriptString* commandLine, ScriptString* directory) {
  if (record == nullptr || observe(record->state) != kProcessIdle) return false;
  reclaimFinishedThreads();
  platform::ChildStart start;
  for (const std::u16string& word : splitCommandLine(stringView(commandLine))) start.argv.push_back(pathToUtf8(word));
  if (start.argv.empty()) return false;
  if (!isEmptyString(directory)) start.directory = pathToUtf8(stringView(directory));
  platform::Child child;
  if (childProcesses().start(start, &child) != 0) return false;
  record->pid = child.pid;
  record->threadHandle = nullptr;
  record->processHandle = handleOfPidfd(child.pidfd);
  record->processHwnd = 0;
  publish(record->state, kProcessRunning);
  record->hook = watchProcessWindows(record);
  if (!startCompletionThread(record, child)) {
    logPrintf(kLogError, "%s", "process.open: the completion thread could not start");
    unwatchProcessWindows(record);
    record->hook = nullptr;
    childProcesses().terminate(child);
    childProcesses().wait(child, -1, nullptr);
    childProcesses().closeChild(&child);
    processInit(record);
    return false;
  }
  return true;
}

bool processOpen(ProcessRecord* record, ScriptString* commandLine) { return openProcess(record, commandLine, nullptr); }

bool processOpenIn(ProcessRecord* record, ScriptString* commandLine, ScriptString* directory) {
  return openProcess(record, commandLine, directory);
}

bool processClose(ProcessRecord* record) {
  if (record == nullptr || observe(record->state) == kProcessIdle) return false;
  const std::vector<uint32_t> windows = processWindows().windowsOf(observe(record->pid));
  for (uint32_t window : windows) processWindows().requestClose(window);
  if (windows.empty()) {
    // A program without windows has nothing to ask; it gets the polite signal.
    std::lock_guard<std::mutex> guard(descriptorLock());
    const int pidfd = pidfdOf(record);
    if (pidfd >= 0) {
      platform::Child child{observe(record->pid), pidfd};
      childProcesses().terminate(child);
    }
  }
  publishWhileRunning(record, kProcessCloseRequested);
  unwatchProcessWindows(record);
  record->hook = nullptr;
  return true;
}

bool processMinimize(ProcessRecord* record) { return changeShow(record, platform::WindowShow::minimized, kProcessMinimized); }
bool processRestore(ProcessRecord* record) { return changeShow(record, platform::WindowShow::restored, kProcessRunning); }
bool processMaximize(ProcessRecord* record) { return changeShow(record, platform::WindowShow::maximized, kProcessMaximized); }

void processKeyPress(ProcessRecord* record, int32_t key, int32_t modifier) {
  if (record == nullptr || key <= 0) return;
  // No native sets PROCESS_HWND, so the program's own first window stands in.
  uint32_t window = static_cast<uint32_t>(observe(record->processHwnd));
  if (window == 0) {
    const std::vector<uint32_t> windows = processWindows().windowsOf(observe(record->pid));
    if (!windows.empty()) window = windows.front();
  }
  processWindows().pressKey(window, key, modifier);
}

size_t processListSize() { return watchedProcessCount(); }

}  // namespace quarix
