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
  // Queues the task and waits until the pump has run it.
  void runAndWait(Task task);
  // Runs every queued task (the pump's step); returns how many ran.
  int drain();
  bool empty();

private:
  struct Entry {
    Task task;
    bool done = false;
  };
  std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<Entry*> entries_;
};

}  // namespace quarix
