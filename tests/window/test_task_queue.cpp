// Work handed to the window thread runs there, in order, and the caller
// waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "window/task_queue.h"

namespace quarix {
namespace {

TEST(TaskQueue, WorkFromOtherThreadsRunsOnTheDrainingThread) {
  TaskQueue queue;
  const std::thread::id drainer = std::this_thread::get_id();
  std::atomic<int> finished{0};
  std::vector<std::thread::id> ranOn;
  std::vector<std::thread> senders;
  for (int i = 0; i < 3; ++i) {
    senders.emplace_back([&] {
      queue.runAndWait([&] { ranOn.push_back(std::this_thread::get_id()); });
      ++finished;  // only after the task ran
    });
  }
  int ran = 0;
  while (finished.load() < 3) ran += queue.drain();
  for (std::thread& sender : senders) sender.join();
  EXPECT_EQ(ran, 3);
  ASSERT_EQ(ranOn.size(), 3u);
  for (const std::thread::id& id : ranOn) EXPECT_EQ(id, drainer);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.drain(), 0);
}

// Input threads post without waiting: the tasks run in order at the next
// drain, and posted tasks that never ran are freed with the queue.
TEST(TaskQueue, PostedTasksRunInOrderAtTheNextDrain) {
  std::vector<int> order;
  {
    TaskQueue queue;
    std::thread poster([&] {
      for (int i = 0; i < 3; ++i) queue.post([&order, i] { order.push_back(i); });
    });
    poster.join();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(queue.drain(), 3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    queue.post([&order] { order.push_back(9); });
  }
  EXPECT_EQ(order.size(), 3u);
}

}  // namespace
}  // namespace quarix
