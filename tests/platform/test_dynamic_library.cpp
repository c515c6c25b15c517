// Loading optional libraries and their entry points.
#include "platform/dynamic_library.h"

#include <cstddef>

#include <gtest/gtest.h>

namespace quarix::platform {
namespace {

// The tests load the C library as a library sure to be present, call strlen through the bound
// pointer, and then try names that cannot be found. This function only supplies a non-null start
// value for a slot, so a null afterwards must have been written by bind.
int placeholder() { return 0; }

TEST(DynamicLibrary, BindsTheEntryPointsOfALoadedLibrary) {
  const DynamicLibrary c("libc.so.6");
  ASSERT_TRUE(c.loaded());
  size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(c.bind("strlen", &length));
  EXPECT_EQ(length("four"), 4u);
  int (*missing)() = &placeholder;
  EXPECT_FALSE(c.bind("quarix_no_such_entry_point", &missing));
  EXPECT_EQ(missing, nullptr) << "a missing entry point leaves its slot null";
}

TEST(DynamicLibrary, AMissingLibraryBindsNothing) {
  const DynamicLibrary absent("libquarix-no-such-library.so.0");
  EXPECT_FALSE(absent.loaded());
  EXPECT_EQ(absent.symbol("strlen"), nullptr);
  void (*slot)() = nullptr;
  EXPECT_FALSE(absent.bind("strlen", &slot));
  // A null name is accepted and counts as a library that did not load.
  EXPECT_FALSE(DynamicLibrary(nullptr).loaded());
}

}  // namespace
}  // namespace quarix::platform
