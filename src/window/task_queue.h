#pragma once
// Work other threads hand to the window thread: the pump drains the queue
// once per turn. `runOnWindowThread` runs the work at once when the caller
// is the window thread (or no window pumps), else queues it and waits.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quarix {

class TaskQueue {
public:
  using Task = std::function<void()>;
  TaskQueue() = default;
  // Posted tasks that never ran are dropped.
  ~TaskQueue();
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;
  // Queues the task and waits until the pump has run it.
  void runAndWait(Task task);
  // Queues the task and returns at once (input threads, which must never
  // wait for a busy window thread).
  void post(Task task);
  // Runs every queued task (the pump's step); returns how many ran.
  int drain();
  bool empty();

private:
  struct Entry {
    Task task;
    bool done = false;
    bool posted = false;
  };
  std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<Entry*> entries_;
};

}  // namespace quarix
