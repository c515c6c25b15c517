/*
 * Hands tasks from other threads to the thread that calls drain, in the order they were queued.
 */
#include "window/task_queue.h"

namespace quarix {

void TaskQueue::runAndWait(Task task) {
  // Lives on the caller's stack; the wait below keeps it valid until drain is done with it.
  Entry entry{std::move(task)};
  std::unique_lock<std::mutex> lock(mutex_);
  entries_.push_back(&entry);
  finished_.wait(lock, [&entry] { return entry.done; });
}

TaskQueue::~TaskQueue() {
  for (Entry* entry : entries_) {
    if (entry->posted) delete entry;
  }
}

void TaskQueue::post(Task task) {
  auto* entry = new Entry{std::move(task), false, true};
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(entry);
}

int TaskQueue::drain() {
  int ran = 0;
  for (;;) {
    Entry* entry = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (entries_.empty()) break;
      entry = entries_.front();
      entries_.pop_front();
    }
    // Runs unlocked, so a task may itself post.
    entry->task();
    ++ran;
    if (entry->posted) {
      delete entry;
      continue;
    }
    // Once this lock is released the waiter may return and its entry vanish.
    std::lock_guard<std::mutex> lock(mutex_);
    entry->done = true;
    finished_.notify_all();
  }
  return ran;
}

bool TaskQueue::empty() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.empty();
}

}  // namespace quarix
