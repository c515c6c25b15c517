#include "support/scanned_new.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <gc.h>
#include <gtest/gtest.h>

#include "support/memory.h"
#include "support/system_heap_threads.h"

namespace quarix {
namespace {

std::atomic<int> keptFinalised{0};
std::atomic<int> droppedFinalised{0};

void countKept(void*, void*) { keptFinalised++; }
void countDropped(void*, void*) { droppedFinalised++; }

// A C++ object that holds references to collected records, as the engine's
// containers of records do.
struct Holder {
  void* records[3] = {};
};

__attribute__((noinline)) void clobberStack() {
  volatile char scratch[8192];
  for (char& c : const_cast<char(&)[8192]>(scratch)) c = 0;
}

// Collected objects whose only references are in `holders`.
__attribute__((noinline)) void fill(std::vector<Holder*>& holders, GcFinalizer finaliser) {
  for (Holder* holder : holders) {
    for (void*& record : holder->records) {
      record = trackedNew(48, "tests\\scanned_new", __LINE__);
      std::memcpy(record, "record", 7);
      gcRegisterFinalizer(record, finaliser);
    }
  }
}

class ScannedNewTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }
};

// The fault this guards against: `new` on memory the collector does not scan
// frees records a C++ object still refers to.
TEST_F(ScannedNewTest, RecordsReferencedOnlyFromCppObjectsSurviveCollection) {
  std::vector<Holder*> holders;
  for (int k = 0; k < 40; ++k) holders.push_back(new Holder);
  auto* large = new std::vector<Holder*>(64, nullptr);  // a buffer beyond the small cells
  for (Holder*& slot : *large) slot = new Holder;
  std::vector<Holder*> all(holders);
  all.insert(all.end(), large->begin(), large->end());
  fill(all, countKept);
  clobberStack();
  gcCollect();
  gcCollect();
  EXPECT_EQ(keptFinalised.load(), 0);
  for (Holder* holder : all) {
    for (void* record : holder->records) ASSERT_STREQ(static_cast<char*>(record), "record");
  }
  for (Holder* holder : all) delete holder;
  delete large;
}

// A deleted object's references must not keep records alive.
TEST_F(ScannedNewTest, DeletedObjectsNoLongerKeepTheirRecords) {
  std::vector<Holder*> holders;
  for (int k = 0; k < 50; ++k) holders.push_back(new Holder);
  fill(holders, countDropped);
  for (Holder* holder : holders) delete holder;
  holders.clear();
  clobberStack();
  gcCollect();
  gcCollect();
  EXPECT_GT(droppedFinalised.load(), 100) << "of 150 records referenced only from deleted objects";
}

TEST_F(ScannedNewTest, EverySizeIsAlignedClearedAndReusable) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{100}, size_t{255},
                      size_t{256}, size_t{257}, size_t{4000}, size_t{70000}}) {
    auto* bytes = static_cast<unsigned char*>(scannedNew(size));
    ASSERT_NE(bytes, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 16, 0u) << size;
    const size_t cell = scannedNewCellBytes(size);
    EXPECT_GE(cell, size);
    for (size_t k = 0; k < size; ++k) ASSERT_EQ(bytes[k], 0) << "size " << size << " byte " << k;
    std::memset(bytes, 0xab, cell);
    scannedDelete(bytes);
    auto* again = static_cast<unsigned char*>(scannedNew(size));
    if (size <= 256) {
      EXPECT_EQ(again, bytes) << "a freed cell is the next one of its size";
    }
    for (size_t k = 0; k < size; ++k) ASSERT_EQ(again[k], 0) << "reused, size " << size << " byte " << k;
    scannedDelete(again);
  }
  scannedDelete(nullptr);
}

// Threads that make and delete objects of mixed sizes at once never get
// memory another live object uses; thousands live at a time, so the cells
// span many blocks and groups of blocks.
TEST_F(ScannedNewTest, ThreadsAtOnceNeverShareMemory) {
  std::atomic<bool> corrupted{false};
  GC_allow_register_threads();
  auto work = [&corrupted](unsigned seed) {
    GC_stack_base stack{};
    GC_get_stack_base(&stack);
    GC_register_my_thread(&stack);
    std::mt19937 random(seed);
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int step = 0; step < 20000; ++step) {
      if (live.size() < 2000 && random() % 3 != 0) {
        const size_t size = 1 + random() % 400;
        auto* bytes = static_cast<unsigned char*>(scannedNew(size));
        std::memset(bytes, static_cast<int>(seed & 0xff), size);
        live.emplace_back(bytes, size);
      } else if (!live.empty()) {
        const size_t at = random() % live.size();
        auto [bytes, size] = live[at];
        for (size_t k = 0; k < size; ++k) {
          if (bytes[k] != static_cast<unsigned char>(seed & 0xff)) corrupted = true;
        }
        scannedDelete(bytes);
        live[at] = live.back();
        live.pop_back();
      }
    }
    for (auto [bytes, size] : live) scannedDelete(bytes);
    GC_unregister_my_thread();
  };
  std::vector<std::thread> threads;
  for (unsigned t = 1; t <= 4; ++t) threads.emplace_back(work, t * 37);
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(corrupted.load());
}

// A compile worker's objects come from the system heap and may be deleted
// on any thread; scanned objects deleted on a worker go back to the cells.
TEST_F(ScannedNewTest, SystemHeapThreadsAllocateApartAndDeleteAnywhere) {
  std::vector<Holder*> fromWorker;
  Holder* scanned = new Holder;
  std::thread worker([&] {
    useSystemHeapOnThisThread();
    EXPECT_TRUE(systemHeapOnThisThread());
    for (int k = 0; k < 100; ++k) fromWorker.push_back(new Holder);
    auto* large = new std::vector<char>(100000);
    EXPECT_EQ(GC_base(large->data()), nullptr);
    delete large;
    delete scanned;  // made on the scanned heap, given back here
  });
  worker.join();
  EXPECT_FALSE(systemHeapOnThisThread());
  for (Holder* holder : fromWorker) {
    EXPECT_EQ(GC_base(holder), nullptr);
    delete holder;
  }
  Holder* again = new Holder;  // the cell the worker gave back, or another
  EXPECT_NE(GC_base(again), nullptr);
  for (void* record : again->records) EXPECT_EQ(record, nullptr);
  delete again;
}

}  // namespace
}  // namespace quarix
