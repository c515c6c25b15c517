#include "support/huge_page_heap.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gc.h>
#include <gtest/gtest.h>

namespace quarix {
namespace {

constexpr size_t kSection = size_t{4} << 20;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

struct Mapping {
  uintptr_t start = 0;
  uintptr_t end = 0;
  std::string permissions;
  bool hugePagesAdvised = false;
};

std::vector<Mapping> readMappings() {
  std::vector<Mapping> mappings;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    if (line.rfind("VmFlags:", 0) == 0) {
      if (!mappings.empty()) mappings.back().hugePagesAdvised = line.find(" hg") != std::string::npos;
      continue;
    }
    const size_t dash = line.find('-');
    const size_t space = line.find(' ');
    if (dash == std::string::npos || space == std::string::npos || dash > space) continue;
    if (line.find_first_not_of("0123456789abcdef") != dash) continue;
    Mapping mapping;
    mapping.start = std::stoull(line.substr(0, dash), nullptr, 16);
    mapping.end = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
    mapping.permissions = line.substr(space + 1, 4);
    mappings.push_back(mapping);
  }
  return mappings;
}

size_t reservedBytes(const std::vector<Mapping>& mappings) {
  size_t bytes = 0;
  for (const Mapping& mapping : mappings) {
    if (mapping.permissions == "---p") bytes += mapping.end - mapping.start;
  }
  return bytes;
}

TEST(HugePageHeap, GrowsTheHeapByTheSectionAndLeavesNoReservationBehind) {
  GC_init();
  const size_t reservedBefore = reservedBytes(readMappings());
  const size_t heapBefore = GC_get_heap_size();

  const bool advised = expandHeapOnHugePages(kSection, kHugePage);

  EXPECT_GE(GC_get_heap_size(), heapBefore + kSection);
  // A reservation left behind would be megabytes; the sanitizers' own
  // reserved shadow may shrink meanwhile, never grow by that much.
  EXPECT_LE(reservedBytes(readMappings()), reservedBefore);
  if (!advised) {
    // Placing the section does not depend on the kernel's huge page
    // settings, and the advice is taken wherever huge pages are built in.
    const bool hugePagesBuiltIn = std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
    ASSERT_FALSE(hugePagesBuiltIn) << "the section was not placed on a 2 MB boundary, or not advised";
    // Without huge pages the heap grew as it always did, which is checked
    // above: that is the whole of what such a kernel gets.
    return;
  }

  // The advised first 2 MB start on a boundary, and the whole section is
  // the collector's and writable: the reservations around it were released
  // without touching it.
  int advisedMappings = 0;
  for (const Mapping& mapping : readMappings()) {
    if (!mapping.hugePagesAdvised) continue;
    EXPECT_EQ(mapping.start % kHugePage, 0u);
    EXPECT_EQ(mapping.end - mapping.start, kHugePage);
    EXPECT_EQ(mapping.permissions, "rw-p");
    ++advisedMappings;
  }
  EXPECT_EQ(advisedMappings, 1);
  GC_disable();
  std::vector<void*> blocks;
  for (size_t made = 0; made < kSection; made += 64 << 10) {
    void* block = GC_malloc_atomic_uncollectable(64 << 10);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, 64 << 10);
    blocks.push_back(block);
  }
  for (void* block : blocks) GC_free(block);
  GC_enable();
}

// Growing ahead of a burst takes the whole 2 MB pages of it, all advised;
// less than one page grows nothing.
TEST(HugePageHeap, GrowingAheadTakesTheWholeHugePagesOfTheBurst) {
  GC_init();
  const size_t heapBefore = GC_get_heap_size();
  growHeapAhead(kHugePage - 1);
  EXPECT_EQ(GC_get_heap_size(), heapBefore) << "less than a huge page";

  growHeapAhead(3 * kHugePage + kHugePage / 2);
  EXPECT_GE(GC_get_heap_size(), heapBefore + 3 * kHugePage);
  EXPECT_LT(GC_get_heap_size(), heapBefore + 4 * kHugePage) << "only whole huge pages";
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good()) return;
  bool wholeSectionAdvised = false;
  for (const Mapping& mapping : readMappings()) {
    if (mapping.hugePagesAdvised && mapping.start % kHugePage == 0 && mapping.end - mapping.start == 3 * kHugePage) {
      EXPECT_EQ(mapping.permissions, "rw-p");
      wholeSectionAdvised = true;
    }
  }
  EXPECT_TRUE(wholeSectionAdvised) << "the section was not placed on a 2 MB boundary, or not advised whole";
}

}  // namespace
}  // namespace quarix
