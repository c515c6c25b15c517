// A loaded layer's event queue with compiled handlers: posting order,
// events that handlers post, the per-turn limit, what the queue keeps
// alive, and several threads posting at once.

#include <cstring>
#include <string>
#include <vector>

#include <gc/gc.h>
#include <gtest/gtest.h>

#include "script/name_table.h"
#include "host/frame_pump.h"
#include "host/record_members.h"
#include "objects/core/rt_gc.h"

namespace quarix {
namespace {

// Object lookups hand out const pointers, while setFocus takes a mutable one; this cast bridges
// the two.
ScriptObject* mutableObject(const ScriptObject* object) { return const_cast<ScriptObject*>(object); }

// Two instances of one class: a handler typed Btn takes either, so the printed name is what tells
// the targets apart. The value member exists for the records that newButton fills in.
constexpr const char* kTwoButtons =
    "DEFINE visobj_2d Btn\nPROPERTY INT value = 0\nEND\n"
    "INSTANCE Btn a\nEND\nINSTANCE Btn b\nEND\n";

// The click with x == 1 makes b grab the focus while two more clicks are already queued. The focus
// events therefore go behind them, and the expected text ends with "focus b" and "gain b" rather
// than having them after "click a 1".
TEST(LayerQueue, DeliversInPostingOrderAndEventsPostedByHandlersInTheSameTurn) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load(std::string(kTwoButtons) +
                        "METHOD on_mouse_click(Btn t, INT x, INT y, INT buttons)\n"
                        "PRINTLN \"click \", t.nameof(), \" \", x\n"
                        "IF x == 1\nb.grab_focus()\nEND IF\nEND\n"
                        "METHOD on_focus(Btn t)\nPRINTLN \"focus \", t.nameof()\nEND\n"
                        "METHOD on_focus_gain(Btn t)\nPRINTLN \"gain \", t.nameof()\nEND\n"))
      << pump.printed();
  pump.start();
  // Drains whatever the start left in the queue, so the next turn delivers only what the test
  // posts.
  pump.turn();
  const ScriptObject* a = pump.object("a");
  const ScriptObject* b = pump.object("b");
  pump.layer().postMouseClickTo(a, 1, 0, 0);
  pump.layer().postMouseClickTo(a, 2, 0, 0);
  pump.layer().postMouseClickTo(b, 3, 0, 0);
  pump.turn();
  EXPECT_EQ(pump.printed(), "click a 1\nclick a 2\nclick b 3\nfocus b\ngain b\n");
  // printed() returns only the output since its last call, so this second check sees the second
  // turn alone.
  pump.turn();
  EXPECT_EQ(pump.printed(), "") << "an empty queue delivers nothing";
}

TEST(LayerQueue, SendReachesTheLayerAsAReceiveEvent) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("METHOD on_mouse_click(INT x, INT y, INT buttons)\nsend(\"hello\")\nPRINTLN \"sent\"\nEND\n"
                        "METHOD on_receive(STRING s)\nPRINTLN \"received \", s\nEND\n"))
      << pump.printed();
  pump.start();
  pump.layer().postMouseClick(0, 0, 0);
  pump.turn();
  // "sent" comes first because send only posts the event: the click handler runs to its end before
  // on_receive is called, still in the same turn.
  EXPECT_EQ(pump.printed(), "sent\nreceived hello\n");
  // A message coming in from outside the script takes the same way, as a receive event without a
  // target.
  pump.layer().onMessage("from the hub");
  pump.turn();
  EXPECT_EQ(pump.printed(), "received from the hub\n");
}

// Each gain moves the focus on, which posts three more events: without a
// limit per turn this would never give the loop back.
TEST(LayerQueue, AHandlerThatKeepsPostingGivesTheLoopBackAfterTheLimit) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load(std::string(kTwoButtons) +
                        "INT gains = 0\n"
                        "METHOD on_focus_gain(Btn t)\ngains += 1\n"
                        "IF gains >= 12000\nPRINTLN \"stopped after \", gains\n"
                        "ELSE\nIF gains % 2 == 0\na.grab_focus()\nELSE\nb.grab_focus()\nEND IF\nEND IF\nEND\n"))
      << pump.printed();
  pump.start();
  pump.turn();
  // Starts the chain. The first gain makes the count 1, which is odd, so b grabs the focus; the
  // second makes it 2 and a grabs it. Alternating makes each grab a real change of focus, which is
  // what posts further events.
  pump.layer().setFocus(mutableObject(pump.object("a")));

  // A delivered event is freed, so the growth of this counter over one turn is the number of
  // events that turn handled.
  const uint64_t freedBefore = eventCounts().freed;
  pump.turn();
  EXPECT_EQ(eventCounts().freed - freedBefore, kEventsPerDrain);
  EXPECT_GT(pump.layer().eventQueue().size(), 0u) << "the rest waits for the next turn";
  EXPECT_EQ(pump.printed(), "");
  // 12000 gains at about three events each come to roughly 36000 events, shared by the turn above
  // and these five. A limit per turn below about 6000 would need more turns here. At 12000 the
  // handler stops grabbing, so the queue can run empty.
  for (int i = 0; i < 5; ++i) pump.turn();
  EXPECT_EQ(pump.printed(), "stopped after 12000\n");
  EXPECT_EQ(pump.layer().eventQueue().size(), 0u);
}

TEST(LayerQueue, QueuedEventsKeepTheirTargetsAndRequestsUntilDelivered) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load(std::string(kTwoButtons) +
                        "METHOD on_web_request(Btn t, Btn request)\n"
                        "PRINTLN \"request \", t.nameof(), \" \", request.nameof()\nEND\n"))
      << pump.printed();
  pump.start();
  pump.turn();
  const ScriptObject* a = pump.object("a");
  const ScriptObject* b = pump.object("b");
  const EventQueue& queue = pump.layer().eventQueue();
  for (int i = 0; i < 3; ++i) pump.layer().postComplete(a);
  // Here b is the target and a the request, so a gains its fourth reference and b its first.
  pump.layer().postWebRequest(b, a);
  EXPECT_EQ(queue.keepAliveCount(a), 4u) << "three targets and one request";
  EXPECT_EQ(queue.keepAliveCount(b), 1u) << "a web request's target is kept once";
  // An object of no layer is delivered but not kept.
  pump.layer().postComplete(static_cast<const ScriptObject*>(quarixContext().systemRecord));
  // keepAliveSize counts distinct objects, not references: a and b make two, although five events
  // are waiting.
  EXPECT_EQ(queue.keepAliveSize(), 2u);
  // No handler takes the complete events, so they print nothing, but their references must be
  // released all the same.
  pump.turn();
  EXPECT_EQ(pump.printed(), "request b a\n");
  EXPECT_EQ(queue.keepAliveCount(a), 0u);
  EXPECT_EQ(queue.keepAliveCount(b), 0u);
  EXPECT_EQ(queue.keepAliveSize(), 0u);
}

// ---- the collector ---------------------------------------------------------

// A Btn record made the way compiled code makes records, named "g", with
// its value member set.
ScriptObject* newButton(test::FramePump& pump, int32_t value) {
  Layer& layer = pump.layer();
  const TypeDescriptor* btn = layer.findClass("btn");
  auto* record = reinterpret_cast<ScriptObject*>(gcMallocNative(static_cast<int32_t>(layer.typeSize(btn->code))));
  // The layer has to be set: the queue does not keep an object of no layer, and the collection
  // test depends on the record being kept.
  record->layer = &layer;
  record->type = btn->code;
  record->nameRef = internName("g");
  *static_cast<int32_t*>(typedMemberAddress(layer, record, btn->code, "value", kTypeInt32)) = value;
  return record;
}

// Posts events aimed at records that nothing else refers to, and makes as
// many records that nobody refers to at all.
__attribute__((noinline)) void postUnreferencedTargets(test::FramePump& pump, int count) {
  for (int i = 0; i < count; ++i) {
    pump.layer().postReceive(newButton(pump, 42), "kept");
    // Dropped at once, to give the collector something to finalise. Its -1 would show up in the
    // output if such a record were mistaken for a kept one.
    newButton(pump, -1);
  }
}

// Overwrites 16 KB of the stack area that the previous call used, so that stale record pointers
// left there do not count as references. It must run after the posting and before the collection.
__attribute__((noinline)) void clobberStack() {
  volatile char scratch[16384];
  std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
}

TEST(LayerQueue, ATargetHeldOnlyByTheQueueSurvivesACollection) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load(std::string(kTwoButtons) +
                        "METHOD on_receive(Btn t, STRING s)\nPRINTLN t.nameof(), \" \", t.value, \" \", s\nEND\n"))
      << pump.printed();
  pump.start();
  pump.turn();
  const int64_t finalisedBefore = gcStatistics().objectsFinalized;
  postUnreferencedTargets(pump, 16);
  clobberStack();
  GC_gcollect();
  GC_gcollect();
  pump.turn();  // runs the finalisers of what was collected, then delivers
  EXPECT_GT(gcStatistics().objectsFinalized, finalisedBefore) << "nothing was collected: the test proves nothing";
  std::string expected;
  // Name, value and text must all be intact for each of the 16 records; one that had been
  // reclaimed or reused would not print this line.
  for (int i = 0; i < 16; ++i) expected += "g 42 kept\n";
  EXPECT_EQ(pump.printed(), expected);
}

// ---- several posting threads -----------------------------------------------

struct PostingThread {
  Layer* layer;
  const ScriptObject* target;
  int32_t thread;
  int32_t count;
};

// Passes the thread's index and a running number as the two progress values. The handler compares
// the number with next[thread], so a lost, repeated or reordered event raises wrong.
void* postSequence(void* argument) {
  auto* work = static_cast<PostingThread*>(argument);
  for (int32_t i = 0; i < work->count; ++i) work->layer->postProgress(work->target, work->thread, i);
  return nullptr;
}

// Each thread's numbers must arrive complete, once each and in order.
TEST(LayerQueue, FourThreadsPostWhileTheLayerRunsAndEachEventArrivesOnce) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load(std::string(kTwoButtons) +
                        "int32 next[]\nINT wrong = 0\nINT total = 0\n"
                        "METHOD on_progress(Btn t, INT thread, INT i)\n"
                        "IF next[thread] != i\nwrong += 1\nEND IF\n"
                        "next[thread] = i + 1\ntotal += 1\nEND\n"
                        "METHOD on_receive(STRING s)\n"
                        "PRINTLN s, \" \", total, \" \", wrong, \" \", next[0], \" \", next[1], \" \", next[2], \" \", "
                        "next[3]\nEND\n"))
      << pump.printed();
  pump.start();
  pump.turn();
  constexpr int32_t kThreads = 4;
  constexpr int32_t kPerThread = 5000;
  std::vector<PostingThread> work;
  const ScriptObject* targets[] = {pump.object("a"), pump.object("b")};
  // Threads 0 and 2 aim at a, 1 and 3 at b, so two threads compete for each target's keep-alive
  // count. The vector is complete before a thread starts, since growing it could move the entries
  // the threads point to.
  for (int32_t t = 0; t < kThreads; ++t) work.push_back({&pump.layer(), targets[t % 2], t, kPerThread});
  const EventCounts before = eventCounts();
  std::vector<pthread_t> threads(kThreads);
  // Created through the collector's wrapper, which registers the thread so that its stack is
  // scanned and it can be stopped during a collection.
  for (int32_t t = 0; t < kThreads; ++t) ASSERT_EQ(GC_pthread_create(&threads[t], nullptr, postSequence, &work[t]), 0);
  for (int i = 0; i < 20; ++i) pump.turn(1);  // draining while they post
  for (pthread_t thread : threads) GC_pthread_join(thread, nullptr);
  // Posted after the joins, so it queues behind all progress events and its handler prints final
  // totals.
  pump.layer().postReceive(nullptr, "counted");
  // More than one turn, because the backlog may exceed what a single turn delivers.
  for (int i = 0; i < 3; ++i) pump.turn(1);
  EXPECT_EQ(pump.printed(), "counted 20000 0 5000 5000 5000 5000\n");
  // The statistics are bumped from all five threads and lose nothing.
  const EventCounts after = eventCounts();
  // 4 threads times 5000 events, plus the one "counted" event.
  EXPECT_EQ(after.allocated - before.allocated, 20001u);
  EXPECT_EQ(after.freed - before.freed, 20001u);
  EXPECT_EQ(after.live, before.live);
  EXPECT_EQ(pump.layer().eventQueue().keepAliveSize(), 0u);
}

}  // namespace
}  // namespace quarix
