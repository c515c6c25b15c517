#include "objects/process/process_windows_watch.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <gc/gc_allocator.h>

#include "objects/messaging/messaging.h"
#include "support/service_registry.h"
#include "support/thread_slots.h"
#include "support/threads.h"

namespace quarix {
namespace {

constexpr uint32_t kWatchPeriodMs = 100;

struct Watched {
  ProcessRecord* record;
  bool minimized;     // at the last look
  bool shownOnce;     // a window was seen (start_minimized applied)
};

// The list itself lives in collected memory that the collector scans from
// this static, so a listed record is never freed under the watch.
std::mutex listLock;
std::vector<Watched, gc_allocator<Watched>>& processList() {
  static std::vector<Watched, gc_allocator<Watched>> list;
  return list;
}

int hookToken;

class WindowWatch : public AThread {
public:
  WindowWatch() : AThread("ProcessWindowWatch") {}
  ~WindowWatch() override { stop(); }

  int run() override {
    initThreadSlots();
    while (!shouldStop(kWatchPeriodMs)) watchProcessWindowsOnce();
    freeThreadSlots();
    return 0;
  }
};

WindowWatch* watch;

// An ending engine stops the watch before the list goes: the handler is
// registered after the list was made, so it runs before the list's
// destructor, and a look in progress never walks freed memory.
void stopWatchAtExit() { watch->stop(); }

// Started with the first watched program.
void ensureWatchRuns() {
  static const bool made = [] {
    processList();
    watch = new WindowWatch();
    std::atexit(stopWatchAtExit);
    return true;
  }();
  (void)made;
  if (!watch->isRunning()) watch->start();
}

struct Look {
  ProcessRecord* record;
  int32_t pid;
  bool startMinimized;
  bool minimized;
  bool hasWindow;
};

void post(ProcessRecord* record, bool minimizing) {
  MessagingHost* host = messagingHost();
  if (host == nullptr || record->header.layer == nullptr) return;
  if (minimizing) {
    host->postMinimize(record->header.layer, record);
  } else {
    host->postResize(record->header.layer, record);
  }
}

}  // namespace

platform::ProcessWindows& processWindows() {
  platform::ProcessWindows* installed = services().find<platform::ProcessWindows>();
  return installed ? *installed : platform::systemProcessWindows();
}

void* watchProcessWindows(ProcessRecord* record) {
  {
    std::lock_guard<std::mutex> guard(listLock);
    bool listed = false;
    for (Watched& entry : processList()) {
      if (entry.record != record) continue;
      // Listed since an earlier program that ended by itself: start afresh.
      entry = Watched{record, false, false};
      listed = true;
    }
    if (!listed) processList().push_back(Watched{record, false, false});
  }
  ensureWatchRuns();
  return &hookToken;
}

void unwatchProcessWindows(ProcessRecord* record) {
  std::lock_guard<std::mutex> guard(listLock);
  auto& list = processList();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->record == record) {
      list.erase(it);
      return;
    }
  }
}

size_t watchedProcessCount() {
  std::lock_guard<std::mutex> guard(listLock);
  return processList().size();
}

void watchProcessWindowsOnce() {
  // The copy sits in collected memory reached from this stack, so a record
  // closed meanwhile stays alive until the look is over.
  std::vector<Look, gc_allocator<Look>> looks;
  {
    std::lock_guard<std::mutex> guard(listLock);
    for (const Watched& entry : processList()) {
      const int32_t pid = std::atomic_ref<int32_t>(entry.record->pid).load(std::memory_order_acquire);
      if (pid > 0) looks.push_back(Look{entry.record, pid, entry.record->startMinimized, false, false});
    }
  }
  if (looks.empty()) return;
  platform::ProcessWindows& windows = processWindows();
  for (Look& look : looks) {
    for (uint32_t window : windows.windowsOf(look.pid)) {
      look.hasWindow = true;
      if (windows.isMinimized(window)) look.minimized = true;
    }
  }
  std::vector<Look, gc_allocator<Look>> changed;
  {
    std::lock_guard<std::mutex> guard(listLock);
    for (Watched& entry : processList()) {
      for (const Look& look : looks) {
        if (look.record != entry.record || !look.hasWindow) continue;
        if (!entry.shownOnce && look.startMinimized && !look.minimized) {
          for (uint32_t window : windows.windowsOf(look.pid)) windows.show(window, platform::WindowShow::minimized);
        }
        entry.shownOnce = true;
        if (look.minimized != entry.minimized) changed.push_back(look);
        entry.minimized = look.minimized;
      }
    }
  }
  for (const Look& look : changed) post(look.record, look.minimized);
}

}  // namespace quarix
