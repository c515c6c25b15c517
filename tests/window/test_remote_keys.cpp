// The media remote's buttons from recorded report bytes: each row of the
// table, the first match winning among the nine-byte reports, and reports
// of other sizes or ids naming no key.
#include <gtest/gtest.h>

#include <vector>

#include "window/remote_keys.h"

namespace quarix {
namespace {

TEST(RemoteKeys, ReportsNameTheirKeys) {
  struct Row {
    const char* reason;
    std::vector<uint8_t> report;
    int32_t key;
  };
  const Row rows[] = {
      {"teletext, two bytes", {3, 0x5A}, 372},
      {"red, two bytes", {3, 0x5B}, 368},
      {"green, two bytes", {3, 0x5C}, 369},
      {"yellow, two bytes", {3, 0x5D}, 370},
      {"blue, two bytes", {3, 0x5E}, 371},
      {"info, three bytes", {2, 9, 2}, 373},
      {"three bytes need the third to be 2", {2, 9, 3}, 0},
      {"home, nine bytes", {3, 0, 0, 0, 0, 8, 0, 0, 0}, 367},
      {"red, nine bytes", {3, 0, 0x40, 0, 0, 0, 0, 0, 0}, 368},
      {"green, nine bytes", {3, 0, 0x80, 0, 0, 0, 0, 0, 0}, 369},
      {"yellow, nine bytes", {3, 0, 0, 1, 0, 0, 0, 0, 0}, 370},
      {"blue, nine bytes", {3, 0, 0, 2, 0, 0, 0, 0, 0}, 371},
      {"teletext, nine bytes", {3, 0x10, 0, 0, 0, 0, 0, 0, 0}, 372},
      {"home comes first of two matches", {3, 0x10, 0x40, 0, 0, 8, 0, 0, 0}, 367},
      {"red before teletext", {3, 0x10, 0x40, 0, 0, 0, 0, 0, 0}, 368},
      {"info, four bytes", {2, 0, 0, 1}, 373},
      {"another report id", {4, 0x5A}, 0},
      {"a size of no row", {3, 0x5A, 0, 0, 0}, 0},
      {"a released button (all zero)", {3, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"empty", {}, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(remoteKeyOfReport(row.report), row.key) << row.reason;
}

}  // namespace
}  // namespace quarix
