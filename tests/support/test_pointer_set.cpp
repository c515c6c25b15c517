#include "support/pointer_set.h"

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace quarix {
namespace {

const void* address(uintptr_t value) { return reinterpret_cast<const void*>(value); }

TEST(PointerSet, InsertEraseAndRepeatedOperations) {
  PointerSet set;
  const void* a = address(0x1000);
  EXPECT_FALSE(set.contains(a)) << "an empty set holds nothing";
  EXPECT_FALSE(set.erase(a));
  EXPECT_FALSE(set.insert(nullptr)) << "null is never stored";
  EXPECT_TRUE(set.insert(a));
  EXPECT_FALSE(set.insert(a)) << "a second insert reports the pointer already there";
  EXPECT_TRUE(set.contains(a));
  EXPECT_EQ(set.size(), 1u);
  EXPECT_TRUE(set.erase(a));
  EXPECT_FALSE(set.erase(a));
  EXPECT_FALSE(set.contains(a));
  EXPECT_EQ(set.size(), 0u);
}

// Records on the collected heap sit at close, aligned addresses: long runs of
// neighbouring slots, growth and erasing from the middle of runs must keep
// every member findable.
TEST(PointerSet, AgreesWithAReferenceSetUnderChurn) {
  PointerSet set;
  std::set<const void*> reference;
  std::mt19937 random(7);
  std::vector<const void*> candidates;
  for (uintptr_t i = 1; i <= 3000; ++i) candidates.push_back(address(0x7f0000000000 + i * 16));
  for (int step = 0; step < 200000; ++step) {
    const void* pointer = candidates[random() % candidates.size()];
    // Grow in the first half, then shrink and churn.
    const bool insert = step < 100000 ? random() % 4 != 0 : random() % 2 == 0;
    if (insert) {
      ASSERT_EQ(set.insert(pointer), reference.insert(pointer).second) << "step " << step;
    } else {
      ASSERT_EQ(set.erase(pointer), reference.erase(pointer) == 1) << "step " << step;
    }
    ASSERT_EQ(set.size(), reference.size());
  }
  for (const void* pointer : candidates) EXPECT_EQ(set.contains(pointer), reference.count(pointer) == 1);
}

}  // namespace
}  // namespace quarix
