#include "script/name_table.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace quarix {
namespace {

// Names that differ only where a hash of whole words could miss them: in
// the bytes after the last full word, in length alone, or by a NUL.
TEST(NameTableTest, NamesAlikeInTheirHashedWordsStayApart) {
  const std::string withNul("ab\0cd", 5);
  const std::vector<std::string> names = {"", "a", "ab", "abcdefgh", "abcdefgh1", "abcdefgh2", "abcdefgh12",
                                          "abcdefghabcdefgh", "abcdefghabcdefgh\x01", withNul, "ab"};
  std::vector<int32_t> ids;
  for (const std::string& name : names) ids.push_back(internName(name));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_GT(ids[i], 0) << i;
    EXPECT_EQ(internedName(ids[i]), names[i]) << i;
    for (size_t j = 0; j < i; ++j) {
      if (names[i] != names[j]) {
        EXPECT_NE(ids[i], ids[j]) << i << " and " << j;
      }
    }
  }
  EXPECT_EQ(ids.back(), ids[2]) << "a name seen before keeps its id";
  EXPECT_EQ(internedName(0), "");
  EXPECT_EQ(internedName(-3), "");
  EXPECT_EQ(internedName(1 << 30), "");
}

// Far more names than the table starts with: every growth keeps every id.
TEST(NameTableTest, IdsSurviveTheTableGrowing) {
  std::vector<int32_t> ids;
  for (int k = 0; k < 40000; ++k) ids.push_back(internName("grown_" + std::to_string(k)));
  for (int k = 0; k < 40000; ++k) {
    const std::string name = "grown_" + std::to_string(k);
    ASSERT_EQ(internName(name), ids[static_cast<size_t>(k)]) << name;
    ASSERT_EQ(internedName(ids[static_cast<size_t>(k)]), name);
  }
}

TEST(NameTableTest, ThreadsInterningAtOnceAgreeOnIds) {
  constexpr int kNames = 3000;
  std::vector<std::vector<int32_t>> seen(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&seen, t] {
      for (int k = 0; k < kNames; ++k) seen[t].push_back(internName("shared_" + std::to_string((k * 7 + t) % kNames)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < seen.size(); ++t) {
    for (int k = 0; k < kNames; ++k) {
      const std::string name = "shared_" + std::to_string((k * 7 + static_cast<int>(t)) % kNames);
      ASSERT_EQ(seen[t][static_cast<size_t>(k)], internName(name)) << "thread " << t << " " << name;
    }
  }
}

}  // namespace
}  // namespace quarix
