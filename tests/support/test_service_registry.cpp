// The typed service registry: one slot per interface, lock-free readers.
#include "support/service_registry.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace quarix {
namespace {

struct Clock {
  virtual ~Clock() = default;
  virtual int now() const = 0;
};
struct FixedClock : Clock {
  explicit FixedClock(int value) : value(value) {}
  int now() const override { return value; }
  int value;
};
// Unlike Clock this has no virtual functions: the registry needs a type only to choose the slot,
// not an abstract base.
struct Speaker {
  int volume = 0;
};
struct NeverInstalled {};

class ServiceRegistryTest : public ::testing::Test {
protected:
  ServiceRegistry registry;  // a fresh one: the process's registry is shared
};

TEST_F(ServiceRegistryTest, InstallReplaceRemove) {
  EXPECT_EQ(registry.find<NeverInstalled>(), nullptr) << "an absent service is null";
  // The services are locals on the stack, so the registry may only hand their pointers back and
  // must not delete them.
  FixedClock first(1), second(2);
  EXPECT_EQ(registry.install<Clock>(&first), nullptr) << "nothing was there before";
  ASSERT_EQ(registry.find<Clock>(), &first);
  EXPECT_EQ(registry.find<Clock>()->now(), 1);
  EXPECT_EQ(registry.install<Clock>(&second), &first) << "replacing hands back the previous one";
  EXPECT_EQ(registry.find<Clock>()->now(), 2);
  EXPECT_EQ(registry.install<Clock>(nullptr), &second) << "removing hands back the last one";
  EXPECT_EQ(registry.find<Clock>(), nullptr);
}

TEST_F(ServiceRegistryTest, InterfacesHaveTheirOwnSlotsAndRegistriesAreApart) {
  FixedClock clock(7);
  Speaker speaker;
  registry.install<Clock>(&clock);
  registry.install<Speaker>(&speaker);
  EXPECT_EQ(registry.find<Clock>(), &clock);
  EXPECT_EQ(registry.find<Speaker>(), &speaker);
  ServiceRegistry other;
  EXPECT_EQ(other.find<Clock>(), nullptr) << "a service lives in the registry it was installed in";
  // Speaker is local to this source, so no other code can have installed one in the process's
  // registry. A pointer here would mean that registries share slots.
  EXPECT_EQ(services().find<Speaker>(), nullptr);
}

TEST_F(ServiceRegistryTest, ReadersSeeAWholeServiceWhileItIsSwapped) {
  // Readers must only ever see null or one of the installed services.
  std::vector<FixedClock> clocks;
  // The clocks are all built before a pointer to one is installed, because growing the vector
  // would move them under the readers.
  for (int i = 1; i <= 8; ++i) clocks.emplace_back(i);
  std::atomic<bool> stop{false};
  std::atomic<int> badReads{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 8; ++r) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        // One lookup serves both the null check and the call, so a swap in between cannot turn the
        // checked pointer into null.
        if (const Clock* clock = registry.find<Clock>()) {
          const int value = clock->now();
          if (value < 1 || value > 8) badReads.fetch_add(1);
        }
        reads.fetch_add(1);
      }
    });
  }
  for (int round = 0; round < 20000; ++round) {
    // The remainder runs from 0 to 8: 0 to 7 install the clocks with values 1 to 8, and 8 removes
    // the service. Round 17 removes it; round 20 installs value 3.
    registry.install<Clock>(round % 9 == 8 ? nullptr : &clocks[static_cast<size_t>(round % 9)]);
  }
  while (reads.load() < 1000) std::this_thread::yield();
  stop.store(true);
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(badReads.load(), 0);
}

}  // namespace
}  // namespace quarix
