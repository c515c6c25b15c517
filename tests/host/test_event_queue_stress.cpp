// The event queue with several posters at once, as a running engine has it
// (the http, network and process workers beside the window thread and the
// handlers): targets on the collected heap that only their queued events
// hold, collections while posters are inside the queue, and the queue
// cleared (a layer going) while they post. Each event is delivered once or
// deleted undelivered, each poster's events arrive in its order, a target
// is whole when its event arrives, and no hold or event is left over.

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gc/gc.h>
#include <gtest/gtest.h>

#include "host/event_queue.h"
#include "host/test_events_support.h"
#include "support/memory.h"

namespace quarix {
namespace {

using test::labelledObject;
using test::RecordingInvoker;
using test::Scanned;

constexpr int32_t kPosters = 4;
constexpr int32_t kPerPoster = 3000;

// A target that says which poster made it and for which event.
struct Target {
  ScriptObject header;
  int32_t poster;
  int32_t sequence;
};

struct Poster {
  EventQueue* queue;
  int32_t poster;
  std::atomic<int32_t>* finished;
};

// Only the queued event refers to its target once this returns.
__attribute__((noinline)) void postOne(EventQueue& queue, int32_t poster, int32_t sequence) {
  auto* target = static_cast<Target*>(GC_MALLOC(sizeof(Target)));
  target->header = labelledObject('G');
  target->poster = poster;
  target->sequence = sequence;
  auto event = std::make_unique<QuarixProgressEvent>(eventKindOf("on_progress"), &target->header);
  event->done = poster;
  event->total = sequence;
  queue.postEvent(std::move(event));
}

void* post(void* argument) {
  const auto* work = static_cast<const Poster*>(argument);
  for (int32_t i = 0; i < kPerPoster; ++i) {
    postOne(*work->queue, work->poster, i);
    // The posters collect too: the world stops while others are inside the queue.
    if (i % 500 == 250) GC_gcollect();
  }
  ++*work->finished;
  return nullptr;
}

TEST(EventQueueStress, SeveralPostersCollectionsAndClearsWhileTheQueueDrains) {
  gcInit();
  const int64_t liveBefore = eventCounts().live;
  Scanned<EventQueue> queue;
  std::atomic<int32_t> finished{0};
  std::vector<Poster> work;
  for (int32_t p = 0; p < kPosters; ++p) work.push_back({&*queue, p, &finished});
  std::vector<pthread_t> threads(kPosters);
  for (int32_t p = 0; p < kPosters; ++p) ASSERT_EQ(GC_pthread_create(&threads[p], nullptr, post, &work[p]), 0);

  std::vector<int32_t> last(kPosters, -1);
  int32_t outOfOrder = 0, broken = 0;
  size_t delivered = 0;
  RecordingInvoker invoker;
  int32_t handlerPosts = 0;
  invoker.onCall = [&](const char* name, std::span<const HandlerArgument> arguments) {
    // What the handlers post themselves carries no target.
    if (std::strcmp(name, "on_progress") != 0) {
      ++handlerPosts;
      return;
    }
    const auto* target = reinterpret_cast<const Target*>(arguments[0].object);
    const int32_t poster = arguments[1].int32, sequence = arguments[2].int32;
    if (target == nullptr || target->poster != poster || target->sequence != sequence) ++broken;
    if (sequence <= last[poster]) ++outOfOrder;
    last[poster] = sequence;
    // A handler posts to its own queue now and then, as scripts do.
    if (sequence % 1000 == 0) queue->postEvent(std::make_unique<QuarixSystemEvent>(eventKindOf("on_receive"), nullptr, "h"));
  };
  for (int turn = 0; finished.load() < kPosters;) {
    const size_t now = queue->dispatchEvents(invoker, 200);
    invoker.calls.clear();
    if (now == 0) {
      std::this_thread::yield();
      continue;
    }
    delivered += now;
    ++turn;
    if (turn % 40 == 20) gcCollect();
    // A clear drops what waits; the posters' next events still come in order.
    if (turn % 150 == 75) queue->clear();
  }
  for (pthread_t thread : threads) GC_pthread_join(thread, nullptr);
  for (size_t now = 1; now > 0; delivered += now) now = queue->dispatchEvents(invoker);

  EXPECT_EQ(broken, 0) << "a target was collected while its event waited";
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_GT(delivered, size_t{kPerPoster}) << "the clears took nearly everything: the case proves little";
  EXPECT_GT(handlerPosts, 0);
  EXPECT_EQ(queue->size(), 0u);
  EXPECT_EQ(queue->keepAliveSize(), 0u) << "a hold outlived its event";
  EXPECT_EQ(eventCounts().live, liveBefore) << "an event was neither delivered nor deleted";
}

}  // namespace
}  // namespace quarix
