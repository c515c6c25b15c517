// The object tree's hash index against std::unordered_map: keys that crowd
// into few home slots (so deletions must shift whole probe runs back),
// growth from empty, and shrinking once most entries are gone.

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "host/object_index.h"
#include "support/memory.h"

namespace quarix {
namespace {

// Fake addresses: the index never reads through its keys or values.
const void* keyAt(uintptr_t n) { return reinterpret_cast<const void*>(0x10000 + n * 16); }
void* valueFor(uintptr_t n, int version) { return reinterpret_cast<void*>(0x900000 + n * 64 + uintptr_t(version) * 8); }

void expectSame(const ObjectIndex& index, const std::unordered_map<const void*, void*>& model, uintptr_t keys) {
  ASSERT_EQ(index.size(), model.size());
  for (uintptr_t n = 0; n < keys; ++n) {
    const auto found = model.find(keyAt(n));
    EXPECT_EQ(index.find(keyAt(n)), found == model.end() ? nullptr : found->second) << "key " << n;
  }
}

TEST(ObjectIndex, AgreesWithAHashMapUnderRandomOperations) {
  gcInit();
  // Key counts: few keys in a small table (long wrapped probe runs), and
  // enough to grow and shrink the table several times.
  for (const uintptr_t keys : {uintptr_t{7}, uintptr_t{40}, uintptr_t{3000}}) {
    ObjectIndex index;
    std::unordered_map<const void*, void*> model;
    std::mt19937 random(static_cast<unsigned>(keys));
    std::uniform_int_distribution<uintptr_t> pick(0, keys - 1);
    for (int step = 0; step < 20000; ++step) {
      const uintptr_t n = pick(random);
      const unsigned action = random() % 6;
      if (action == 0) {
        EXPECT_EQ(index.erase(keyAt(n)), model.erase(keyAt(n)) == 1);
      } else if (action == 1) {
        const auto found = model.find(keyAt(n));
        EXPECT_EQ(index.take(keyAt(n)), found == model.end() ? nullptr : found->second);
        if (found != model.end()) model.erase(found);
      } else {
        void* value = valueFor(n, step % 5);
        EXPECT_TRUE(index.set(keyAt(n), value));
        model[keyAt(n)] = value;
      }
      if (step % 997 == 0) expectSame(index, model, keys);
    }
    expectSame(index, model, keys);
  }
}

TEST(ObjectIndex, GrowsAndShrinksAndRefusesNull) {
  gcInit();
  ObjectIndex index;
  EXPECT_EQ(index.find(keyAt(1)), nullptr) << "an empty index finds nothing";
  EXPECT_FALSE(index.erase(keyAt(1)));
  EXPECT_EQ(index.take(keyAt(1)), nullptr);
  EXPECT_EQ(index.take(nullptr), nullptr);
  EXPECT_FALSE(index.set(nullptr, valueFor(1, 0)));
  EXPECT_FALSE(index.set(keyAt(1), nullptr));
  EXPECT_EQ(index.find(nullptr), nullptr);
  EXPECT_EQ(index.size(), 0u);

  constexpr uintptr_t kMany = 10000;
  for (uintptr_t n = 0; n < kMany; ++n) ASSERT_TRUE(index.set(keyAt(n), valueFor(n, 0)));
  EXPECT_EQ(index.size(), kMany);
  EXPECT_GE(index.capacity(), 2 * kMany) << "at most half full";
  const size_t grown = index.capacity();
  for (uintptr_t n = 0; n < kMany; ++n) EXPECT_TRUE(index.erase(keyAt(n)));
  EXPECT_FALSE(index.erase(keyAt(0))) << "a second erase finds nothing";
  EXPECT_EQ(index.size(), 0u);
  EXPECT_LT(index.capacity(), grown / 64) << "an emptied index gives its table back";
  EXPECT_EQ(index.find(keyAt(5)), nullptr);
}

}  // namespace
}  // namespace quarix
