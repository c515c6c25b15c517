/*
 * Pins the platform flags' start values and names, and how a context interns strings. The flag
 * tests read flag bytes and names with the same index, so the order of both is fixed here. The
 * intern table outlives each test, so ids are compared with one another and not with constants.
 */
#include <gtest/gtest.h>

#include "host/platform_flags.h"

namespace quarix {
namespace {


TEST(PlatformFlags, LinuxStartValuesInByteOrder) {
  PlatformFlags flags;
  std::string set;
  for (size_t i = 0; i < kPlatformFlagCount; ++i) {
    if (flags.data()[i]) set += std::string(kPlatformFlagNames[i]) + " ";
  }
  EXPECT_EQ(set, "_glimmerdesk _unix _little_endian _touch_none ");
  EXPECT_EQ(kPlatformFlagNames.front(), "_mac");
  EXPECT_EQ(kPlatformFlagNames.back(), "_touch_none");
}

TEST(PlatformFlags, NamesMapToTheirFlags) {
  PlatformFlag flag{};
  ASSERT_TRUE(PlatformFlags::fromName("_touch_tuio", flag));
  EXPECT_EQ(flag, PlatformFlag::TouchTuio);
  ASSERT_TRUE(PlatformFlags::fromName("_x86", flag));
  EXPECT_EQ(flag, PlatformFlag::X86);
  EXPECT_FALSE(PlatformFlags::fromName("_amiga", flag));
}

}  // namespace
}  // namespace quarix

#include "host/quarix_context.h"

namespace quarix {
namespace {

// Runs first in this process: the intern table is process-wide.
TEST(QuarixContext, InternIdsStartAtOneAndAreCaseSensitive) {
  QuarixContext& context = createContext();
  int a = context.intern("intern-test-a");
  EXPECT_EQ(context.intern("intern-test-b"), a + 1);
  EXPECT_EQ(context.intern("intern-test-a"), a);
  EXPECT_EQ(context.intern("INTERN-TEST-A"), a + 2) << "case matters";
  EXPECT_EQ(context.internedName(a), "intern-test-a");
  // The calls above handed out a to a + 2, which makes a + 3 the first unused id.
  for (int missing : {0, -3, a + 3}) EXPECT_EQ(context.internedName(missing), "") << missing;
  EXPECT_EQ(context.intern("first"), context.intern("first"));
}

TEST(QuarixContext, BaseOperationsAndTheImplInternTable) {
  // A plain QuarixContext has no working table: intern gives -1. The one from createContext does.
  QuarixContext base;
  EXPECT_EQ(base.intern("a"), -1);
  EXPECT_EQ(base.internedName(1), "(null)");
  QuarixContext& context = createContext({64, 16, 32});
  EXPECT_EQ(&context, &quarixContext());
  int id = context.intern("on_init");
  EXPECT_GT(id, 0);
  EXPECT_EQ(context.intern("on_init"), id);
  EXPECT_EQ(context.internedName(id), "on_init");
  EXPECT_NE(context.systemRecord, nullptr);
  // Byte 63 is the last of a 64-byte record.
  EXPECT_EQ(static_cast<unsigned char*>(context.systemRecord)[63], 0) << "records start zeroed";
  EXPECT_EQ(context.rendererOption, "auto");
  EXPECT_EQ(context.beforeMainLoop(), 0);
}

}  // namespace
}  // namespace quarix
