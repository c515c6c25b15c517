// The spare place of guarded accesses: zeroed bytes of at least the size
// asked, and a slot handed out stays valid when a larger one is asked for
// later (a row out of range passed to a METHOD is held for the call).
#include <cstring>

#include <gtest/gtest.h>

#include "compiler/codegen/spare_slot.h"

namespace quarix {
namespace {

TEST(SpareSlot, HeldSlotsOutliveLargerRequests) {
  auto* row = static_cast<unsigned char*>(quarixSpareSlot("held.q", 1, 0, 12));
  ASSERT_NE(row, nullptr);
  row[4] = 9;
  // Larger requests one after another: each is zeroed and big enough.
  for (int32_t bytes : {4000, 100, 70000}) {
    auto* other = static_cast<unsigned char*>(quarixSpareSlot("held.q", 2, 1, bytes));
    ASSERT_NE(other, nullptr) << bytes;
    for (int32_t i = 0; i < bytes; ++i) ASSERT_EQ(other[i], 0) << bytes << " at " << i;
    std::memset(other, 0x5A, static_cast<size_t>(bytes));
  }
  // The first slot is still the program's to write (a sanitizer build
  // reports a write into freed memory here).
  row[4] = 7;
  EXPECT_EQ(row[4], 7);
  EXPECT_NE(quarixSpareSlot("held.q", 3, 2, 0), nullptr) << "a request for nothing gets a byte";
}

}  // namespace
}  // namespace quarix
