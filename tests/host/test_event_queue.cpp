// The layer's event queue: order of delivery, events posted by handlers,
// the per-turn limit, the keep-alive counts and what they protect from the
// collector, and posting from several threads at once.

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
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

// The event comes back owned by the caller, who hands it on to the queue by moving it into
// postEvent. A null target is allowed and is left out of the handler's arguments.
std::unique_ptr<QuarixEvent> receive(const ScriptObject* target, const char* text) {
  return std::make_unique<QuarixSystemEvent>(eventKindOf("on_receive"), target, text);
}

class EventQueueTest : public ::testing::Test {
protected:
  // Runs once before the first fixture is built, so the collector is ready when each test
  // constructs its queue.
  static void SetUpTestSuite() { gcInit(); }
  Scanned<EventQueue> queue;
};

TEST_F(EventQueueTest, DeliversInPostingOrderAndHandlersPostsFollowInTheSameDrain) {
  queue->postEvent(receive(nullptr, "a"));
  queue->postEvent(receive(nullptr, "b"));
  RecordingInvoker invoker;
  // Posting from inside a handler means postEvent is entered while dispatchEvents is still running
  // on the same queue. Only "a" posts, so the chain ends after three deliveries.
  invoker.onCall = [&](const char*, std::span<const HandlerArgument> arguments) {
    if (std::string(arguments[0].text) == "a") queue->postEvent(receive(nullptr, "from a"));
  };
  EXPECT_EQ(queue->dispatchEvents(invoker), 3u);
  EXPECT_EQ(invoker.calls, (std::vector<std::string>{"on_receive(\"a\")", "on_receive(\"b\")",
                                                      "on_receive(\"from a\")"}));
  EXPECT_EQ(queue->size(), 0u);
}

TEST_F(EventQueueTest, EmptyQueueReturnsAtOnce) {
  RecordingInvoker invoker;
  EXPECT_EQ(queue->dispatchEvents(invoker), 0u);
  EXPECT_TRUE(invoker.calls.empty());
}

TEST_F(EventQueueTest, AHandlerThatAlwaysRepostsCannotHoldTheLoop) {
  queue->postEvent(receive(nullptr, "again"));
  RecordingInvoker invoker;
  invoker.onCall = [&](const char*, std::span<const HandlerArgument>) { queue->postEvent(receive(nullptr, "again")); };
  // Each delivery posts one replacement, so the queue never runs empty and the limit alone ends
  // the drain. That leaves exactly one event waiting.
  EXPECT_EQ(queue->dispatchEvents(invoker), kEventsPerDrain);
  EXPECT_EQ(queue->size(), 1u) << "the rest waits for the next turn";
  EXPECT_EQ(queue->dispatchEvents(invoker, 5), 5u);
}

TEST_F(EventQueueTest, KeepAliveCountsEveryQueuedReference) {
  ScriptObject target = labelledObject('T');
  ScriptObject request = labelledObject('R');
  ScriptObject unowned = labelledObject('U', 0, false);
  for (int i = 0; i < 3; ++i) queue->postEvent(receive(&target, "x"));
  auto web = std::make_unique<QuarixWebEvent>(eventKindOf("on_web_request"), &target);
  // A web event refers to two objects. The target then has 3 + 1 = 4 holds and the request 1,
  // while keepAliveSize counts the two distinct objects and not the five references.
  web->request = &request;
  queue->postEvent(std::move(web));
  queue->postEvent(receive(&unowned, "y"));

  EXPECT_EQ(queue->keepAliveCount(&target), 4u) << "three events and the web request's target";
  EXPECT_EQ(queue->keepAliveCount(&request), 1u) << "the request object is kept too";
  EXPECT_EQ(queue->keepAliveCount(&unowned), 0u) << "an object without a layer is not kept";
  EXPECT_EQ(queue->keepAliveSize(), 2u);

  RecordingInvoker invoker;
  EXPECT_EQ(queue->dispatchEvents(invoker), 5u);
  EXPECT_EQ(invoker.calls.back(), "on_receive(U, \"y\")") << "still delivered";
  EXPECT_EQ(queue->keepAliveCount(&target), 0u);
  EXPECT_EQ(queue->keepAliveCount(&request), 0u);
  EXPECT_EQ(queue->keepAliveSize(), 0u);
}

TEST_F(EventQueueTest, ClearingDeletesUndeliveredEventsAndTheirHolds) {
  ScriptObject target = labelledObject('T');
  // The counts also cover events made elsewhere in the process, so the test compares with the
  // value at its start.
  const int64_t live = eventCounts().live;
  queue->postEvent(receive(&target, "x"));
  queue->postEvent(receive(&target, "y"));
  EXPECT_EQ(eventCounts().live, live + 2);
  queue->clear();
  EXPECT_EQ(eventCounts().live, live);
  EXPECT_EQ(queue->size(), 0u);
  EXPECT_EQ(queue->keepAliveCount(&target), 0u);
}

// ---- the collector ---------------------------------------------------------

std::atomic<int> finalisedQueued{0};
std::atomic<int> finalisedControl{0};

void countQueued(void*, void*) { ++finalisedQueued; }
void countControl(void*, void*) { ++finalisedControl; }

// Nothing but the collector frees the object. The finalizer is how a test learns that it was found
// unreachable.
ScriptObject* newCollectedObject(GcFinalizer finalizer) {
  auto* object = static_cast<ScriptObject*>(GC_MALLOC(sizeof(ScriptObject) + 32));
  *object = labelledObject('G');
  gcRegisterFinalizer(object, finalizer);
  return object;
}

// Posts events whose targets nothing else refers to, and makes as many
// objects that nobody refers to at all.
__attribute__((noinline)) void postUnreferencedTargets(EventQueue& queue, int count) {
  // The pointers stay in this separate stack frame, which is gone when the function returns.
  // Inlined into the test, they could remain in its frame and keep the objects alive.
  for (int i = 0; i < count; ++i) {
    queue.postEvent(receive(newCollectedObject(countQueued), "kept"));
    newCollectedObject(countControl);
  }
}

// The collector scans the stack conservatively, so stale pointers left by finished calls count as
// references. Overwriting 16 KB below the caller's frame removes such leftovers.
__attribute__((noinline)) void clobberStack() {
  volatile char scratch[16384];
  std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
}

TEST_F(EventQueueTest, ATargetHeldOnlyByTheQueueSurvivesACollection) {
  postUnreferencedTargets(*queue, 16);
  clobberStack();
  gcCollect();
  gcCollect();
  EXPECT_EQ(finalisedQueued.load(), 0) << "a queued event's target was collected";
  // The control objects show that the collection really ran. The bound is above zero and not 16
  // because a conservative collector may keep some of them by chance.
  EXPECT_GT(finalisedControl.load(), 0) << "the collection freed nothing: the test proves nothing";

  RecordingInvoker invoker;
  EXPECT_EQ(queue->dispatchEvents(invoker), 16u);
  for (const std::string& call : invoker.calls) EXPECT_EQ(call, "on_receive(G, \"kept\")");
}

// ---- several posting threads -----------------------------------------------

struct PostingThread {
  EventQueue* queue;
  // Sent with each event so that the handler can pick the counter of the thread that posted it.
  int32_t thread;
  int32_t count;
  ScriptObject target;
};

// The argument stays owned by the test, which joins the thread before its work entry goes away.
void* postSequence(void* argument) {
  auto* work = static_cast<PostingThread*>(argument);
  for (int32_t i = 0; i < work->count; ++i) {
    // The target comes first among the handler's arguments, so done and total arrive at indexes 1
    // and 2.
    auto event = std::make_unique<QuarixProgressEvent>(eventKindOf("on_progress"), &work->target);
    event->done = work->thread;
    event->total = i;
    work->queue->postEvent(std::move(event));
  }
  return nullptr;
}

TEST_F(EventQueueTest, FourThreadsPostWhileTheQueueDrainsAndEachEventArrivesOnce) {
  constexpr int32_t kThreads = 4;
  constexpr int32_t kPerThread = 5000;
  std::vector<PostingThread> work;
  // The vector is complete before a thread starts, because the threads keep pointers into it and a
  // later push_back could move the entries.
  for (int32_t t = 0; t < kThreads; ++t) work.push_back({&*queue, t, kPerThread, labelledObject(char('A' + t))});
  std::vector<pthread_t> threads(kThreads);
  // Threads started through the collector's wrapper are known to it, so it can stop them and scan
  // their stacks.
  for (int32_t t = 0; t < kThreads; ++t) ASSERT_EQ(GC_pthread_create(&threads[t], nullptr, postSequence, &work[t]), 0);

  // Per thread, the sequence numbers must arrive complete and in order.
  std::vector<int32_t> next(kThreads, 0);
  int32_t outOfOrder = 0;
  RecordingInvoker invoker;
  // The handler runs within dispatchEvents on this thread, so its counters need no lock.
  invoker.onCall = [&](const char*, std::span<const HandlerArgument> arguments) {
    const int32_t thread = arguments[1].int32;
    if (arguments[2].int32 != next[thread]) ++outOfOrder;
    ++next[thread];
  };
  size_t delivered = 0;
  while (delivered < size_t{kThreads} * kPerThread) delivered += queue->dispatchEvents(invoker);
  for (pthread_t thread : threads) GC_pthread_join(thread, nullptr);
  // The loop above ends at 20000 deliveries or more. This last drain, after the joins, would push
  // the sum past 20000 if an event were queued twice.
  delivered += queue->dispatchEvents(invoker);

  EXPECT_EQ(delivered, size_t{kThreads} * kPerThread);
  EXPECT_EQ(outOfOrder, 0);
  for (int32_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(next[t], kPerThread);
    EXPECT_EQ(queue->keepAliveCount(&work[t].target), 0u);
  }
}

}  // namespace
}  // namespace quarix
