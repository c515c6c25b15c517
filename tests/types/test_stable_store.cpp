// Records made in blocks keep their address and start out empty, across
// the block boundaries too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/codegen/stable_store.h"

namespace quarix {
namespace {

struct Probe {
  std::string name;
  int value = -1;
  std::vector<int> list;
};

TEST(StableStore, RecordsStayPutAndStartEmptyAcrossBlocks) {
  StableStore<Probe, 4> store;
  EXPECT_EQ(store.size(), 0u);
  std::vector<Probe*> made;
  for (int i = 0; i < 9; ++i) {  // two full blocks and one started
    Probe* probe = store.make();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->name.empty());
    EXPECT_EQ(probe->value, -1) << "record " << i;
    EXPECT_TRUE(probe->list.empty());
    probe->name = "probe " + std::to_string(i);
    probe->value = i;
    made.push_back(probe);
    EXPECT_EQ(store.size(), static_cast<size_t>(i + 1));
  }
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(made[static_cast<size_t>(i)]->value, i) << "a later block moved nothing";
    EXPECT_EQ(made[static_cast<size_t>(i)]->name, "probe " + std::to_string(i));
    for (int j = 0; j < i; ++j) EXPECT_NE(made[static_cast<size_t>(i)], made[static_cast<size_t>(j)]);
  }
}

}  // namespace
}  // namespace quarix
