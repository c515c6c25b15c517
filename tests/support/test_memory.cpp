#include "support/memory.h"

#include <atomic>
#include <cstring>
#include <vector>

#include <gc.h>
#include <gtest/gtest.h>
#include <pthread.h>

namespace quarix {
namespace {

// Each test counts its own finalisations, so objects of an earlier test that
// are finalised late never disturb a later one.
enum CounterId { kCollected, kDisabled, kThreadStack, kRootRange, kUncollectable, kCounterCount };
std::atomic<int> finalised[kCounterCount];

template <int Id>
void countFinalisation(void*, void*) {
  finalised[Id]++;
}

// Allocates objects whose only references die with this frame.
template <int Id>
__attribute__((noinline)) void allocateUnreachable(int count) {
  for (int k = 0; k < count; ++k) {
    void* object = trackedNew(64, "tests\\support\\test_memory", __LINE__);
    gcRegisterFinalizer(object, countFinalisation<Id>);
  }
}

// Churns the heap and the stack so stale copies of pointers are overwritten.
__attribute__((noinline)) void clobberStack() {
  volatile char scratch[4096];
  for (char& c : const_cast<char(&)[4096]>(scratch)) c = 0;
}

class CollectorTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }
};

TEST(TrackedAllocationTest, BehavesAsTheCRuntime) {
  auto* bytes = static_cast<char*>(trackedMalloc(4, "tests\\memory"));
  ASSERT_NE(bytes, nullptr);
  std::memcpy(bytes, "abc", 4);
  bytes = static_cast<char*>(trackedRealloc(bytes, 4096, "tests\\memory", __LINE__));
  ASSERT_NE(bytes, nullptr);
  EXPECT_STREQ(bytes, "abc") << "realloc keeps the contents";
  trackedFree(bytes, "tests\\memory");

  auto* zeroed = static_cast<unsigned char*>(trackedCalloc(16, 8, "tests\\memory", __LINE__));
  ASSERT_NE(zeroed, nullptr);
  for (int k = 0; k < 128; ++k) EXPECT_EQ(zeroed[k], 0) << "calloc clears byte " << k;
  trackedFree(zeroed, "tests\\memory");

  trackedFree(nullptr, "tests\\memory");  // as free(nullptr): nothing happens
}

TEST_F(CollectorTest, CollectedAllocationsAreClearedAndSized) {
  EXPECT_EQ(gcObjectSize(nullptr), 0u);
  auto* object = static_cast<unsigned char*>(trackedNew(100, "tests\\memory", __LINE__));
  ASSERT_NE(object, nullptr);
  EXPECT_GE(gcObjectSize(object), 100u);
  for (int k = 0; k < 100; ++k) ASSERT_EQ(object[k], 0) << "byte " << k;
  trackedDelete(object, "tests\\memory", __LINE__);
}

TEST_F(CollectorTest, TotalBytesGrowsWithAllocation) {
  uint64_t before = gcTotalBytes();
  for (int k = 0; k < 100; ++k) trackedNew(1024, "tests\\memory", __LINE__);
  EXPECT_GE(gcTotalBytes(), before + 100 * 1024);
}

TEST_F(CollectorTest, UnreachableObjectIsFinalisedByCollect) {
  allocateUnreachable<kCollected>(50);
  clobberStack();
  gcCollect();
  EXPECT_GT(finalised[kCollected].load(), 0) << "gcCollect runs the finalisers that became due";
}

TEST_F(CollectorTest, TwoDisablesAndOneEnableLeaveCollectionOff) {
  gcDisable();
  gcDisable();
  gcEnable();
  allocateUnreachable<kDisabled>(50);
  clobberStack();
  gcCollect();
  EXPECT_EQ(finalised[kDisabled].load(), 0) << "still disabled once: nothing may be collected";

  gcEnable();
  gcCollect();
  EXPECT_GT(finalised[kDisabled].load(), 0) << "the count is back at 0";
}

// An object reachable only from memory the collector does not scan by itself.
template <int Id>
__attribute__((noinline)) void storeOnlyReference(void** slot) {
  void* object = trackedNew(32, "tests\\memory", __LINE__);
  std::memcpy(object, "kept", 5);
  gcRegisterFinalizer(object, countFinalisation<Id>);
  *slot = object;
}

TEST_F(CollectorTest, RootRangeKeepsItsReferencesAlive) {
  auto** slot = static_cast<void**>(trackedMalloc(sizeof(void*), "tests\\memory"));
  gcAddRoots(slot, sizeof(void*));
  storeOnlyReference<kRootRange>(slot);
  clobberStack();
  gcCollect();
  gcCollect();
  EXPECT_EQ(finalised[kRootRange].load(), 0);
  EXPECT_STREQ(static_cast<char*>(*slot), "kept");
  GC_remove_roots(slot, slot + 1);
  trackedFree(slot, "tests\\memory");
}

TEST_F(CollectorTest, UncollectableBlockIsScannedAndKept) {
  auto** block = static_cast<void**>(gcMallocUncollectable(sizeof(void*)));
  ASSERT_NE(block, nullptr);
  storeOnlyReference<kUncollectable>(block);
  clobberStack();
  gcCollect();
  EXPECT_EQ(finalised[kUncollectable].load(), 0);
  EXPECT_STREQ(static_cast<char*>(*block), "kept");
  GC_FREE(block);
}

// A worker thread created through the collector holds the only reference to
// an object on its stack while the main thread collects.
struct Handshake {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  bool allocated = false;
  bool collected = false;
  bool intact = false;

  void waitFor(const bool& flag) {
    pthread_mutex_lock(&mutex);
    while (!flag) pthread_cond_wait(&changed, &mutex);
    pthread_mutex_unlock(&mutex);
  }
  void set(bool& flag) {
    pthread_mutex_lock(&mutex);
    flag = true;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&mutex);
  }
  // Sets `flag` and waits for `until` without letting go of the lock in
  // between: whoever sees `flag` knows this thread is already inside its wait.
  void setAndWaitFor(bool& flag, const bool& until) {
    pthread_mutex_lock(&mutex);
    flag = true;
    pthread_cond_broadcast(&changed);
    while (!until) pthread_cond_wait(&changed, &mutex);
    pthread_mutex_unlock(&mutex);
  }
};

void* holdObjectOnStack(void* argument) {
  auto* handshake = static_cast<Handshake*>(argument);
  auto* volatile object = static_cast<unsigned char*>(trackedNew(256, "tests\\memory", __LINE__));
  for (int k = 0; k < 256; ++k) object[k] = static_cast<unsigned char>(k);
  gcRegisterFinalizer(object, countFinalisation<kThreadStack>);
  // The collections start only once this thread waits. ThreadSanitizer
  // defers a signal that finds a thread running; the collector's stop
  // handler, run late that way, nests the sanitizer's own signal handling,
  // which leaves the thread with every signal blocked, and the next
  // collection then waits on it for ever ("Signals delivery fails
  // constantly"). A signal that finds the thread waiting is handled at once.
  handshake->setAndWaitFor(handshake->allocated, handshake->collected);
  bool intact = true;
  for (int k = 0; k < 256; ++k) intact = intact && object[k] == static_cast<unsigned char>(k);
  handshake->intact = intact;
  return nullptr;
}

TEST_F(CollectorTest, ObjectOnAWorkerStackSurvivesCollection) {
  Handshake handshake;
  pthread_t worker;
  ASSERT_EQ(GC_pthread_create(&worker, nullptr, holdObjectOnStack, &handshake), 0);
  handshake.waitFor(handshake.allocated);
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 1000; ++k) trackedNew(256, "tests\\memory", __LINE__);
    gcCollect();
  }
  EXPECT_EQ(finalised[kThreadStack].load(), 0) << "the worker's stack was not scanned";
  handshake.set(handshake.collected);
  GC_pthread_join(worker, nullptr);
  EXPECT_TRUE(handshake.intact) << "the object's memory was reused while still referenced";
}

}  // namespace
}  // namespace quarix
