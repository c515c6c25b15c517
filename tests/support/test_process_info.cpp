/*
 * Checks what the program reports about its process, user, host, display and version, and the
 * scratch buffer that each thread owns. Where the system can be asked directly, the expected value
 * comes from there and not from a constant. Some state outlives a single test: the display query
 * is installed and removed again within one test, while the main thread's scratch buffer is shared
 * by the last three.
 */
#include "support/process_info.h"

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/text_encoding.h"

// A failed huge allocation must return null under the address sanitizer too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace quarix {
namespace {

std::string narrow(const std::u16string& text) { return wideStringToUtf8(text); }

TEST(ProcessInfo, ProcessHelperIsASingletonReportingThisProcess) {
  ProcessHelper& helper = ProcessHelper::instance();
  EXPECT_EQ(ProcessHelper::instancePointer(), &helper);
  EXPECT_EQ(&ProcessHelper::instance(), &helper);
  EXPECT_EQ(helper.currentProcessId(), uint32_t(getpid()));
}

TEST(ProcessInfo, UserNameAndSidDescribeTheEffectiveUser) {
  QuarixRuntime::UserAccount account;
  passwd* entry = getpwuid(geteuid());
  // getpwuid gives null for a user id without an account entry, as can happen in a container. Only
  // the name check is skipped then; the SID is built from the number, so id 1000 must give
  // S-1-22-1-1000.
  if (entry) {
    EXPECT_EQ(narrow(account.userName()), entry->pw_name);
  }
  EXPECT_EQ(narrow(account.userSid()), "S-1-22-1-" + std::to_string(geteuid()));
  EXPECT_EQ(account.userSid(), QuarixRuntime::UserAccount().userSid()) << "kept for the process";
}

TEST(ProcessInfo, FailedReadIsTriedAgainNextTime) {
  RetryingTextCache cache;
  int reads = 0;
  // The counter lies outside the lambda, so the test sees how often the cache really reads: three
  // calls of get must lead to two reads.
  auto failOnce = [&] { return ++reads == 1 ? std::u16string() : std::u16string(u"alice"); };
  EXPECT_EQ(cache.get(failOnce), u"");
  EXPECT_EQ(cache.get(failOnce), u"alice") << "an empty read is not kept";
  EXPECT_EQ(cache.get(failOnce), u"alice");
  EXPECT_EQ(reads, 2) << "a good read is kept";
}

TEST(ProcessInfo, SystemFacts) {
  EXPECT_FALSE(runningUnderWow64());
  // gethostname need not terminate a name it cuts off, so the buffer starts zeroed and its last
  // byte is kept out of the call.
  char host[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(narrow(computerName()), host);
}

// A display query that knows only the default display.
bool defaultDisplayOnly(const std::u16string& deviceName, DisplayMode& mode) {
  if (!deviceName.empty()) return false;
  mode = DisplayMode{10, 20, 1920, 1080, 24};
  return true;
}

TEST(ProcessInfo, DisplayModeFailsWithoutTouchingOutputs) {
  int32_t x = -7, y = -7, width = -7, height = -7, bits = -7;
  EXPECT_EQ(currentDisplayMode(x, y, width, height, bits), -1) << "no display yet";
  // Five untouched values of -7 add up to -35, which checks all outputs at once.
  EXPECT_EQ(x + y + width + height + bits, -35);

  setDisplayModeQuery(defaultDisplayOnly);
  EXPECT_EQ(currentDisplayMode(x, y, width, height, bits, u"\\\\.\\DISPLAY9"), -1) << "names no display";
  EXPECT_EQ(x + y + width + height + bits, -35);
  EXPECT_EQ(currentDisplayMode(x, y, width, height, bits), 0);
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(height, 1080);
  EXPECT_EQ(bits, 24);
  // Removes the query, so that a repeated run of this test finds no display at its start again.
  setDisplayModeQuery(nullptr);
}

TEST(ProcessInfo, VersionTexts) {
  std::string version = narrow(fileVersionString());
  EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << version;

  std::string banner = narrow(versionBanner());
  // With position 0, rfind can match only at the very start, which makes this a test for a prefix.
  EXPECT_EQ(banner.rfind("Quarix version " + version + "\n", 0), 0u) << banner;
  EXPECT_NE(banner.find("\nUsing LLVM " + std::string(linkedLlvmVersion()) + "\n"), std::string::npos) << banner;
  EXPECT_EQ(std::string(linkedLlvmVersion()).rfind("19.", 0), 0u) << "the LLVM the engine is built against";
  EXPECT_EQ(banner.substr(banner.size() - 2), "\n\n") << "ends with a blank line";
}

TEST(ProcessInfo, ScratchBufferGrowsButNeverShrinks) {
  void* first = scratchBuffer(100);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(scratchBuffer(50), first) << "a smaller request reuses the buffer";
  std::memset(first, 0xab, 100);
  // Growing may move the buffer, so first is not used after this call, and nothing is expected of
  // the old contents.
  void* grown = scratchBuffer(200);
  ASSERT_NE(grown, nullptr);
  std::memset(grown, 0, 200);  // all 200 bytes are usable
}

TEST(ProcessInfo, FailedGrowthKeepsTheOldBuffer) {
  void* before = scratchBuffer(4096);
  ASSERT_NE(before, nullptr);
  // Half the address range is more than an allocation can get. Under the address sanitizer the
  // option set at the top of the file turns this into null instead of an abort.
  EXPECT_EQ(scratchBuffer(SIZE_MAX / 2), nullptr);
  EXPECT_EQ(scratchBuffer(4096), before) << "the old buffer and its size survive the failure";
}

// Reports through its return value, null meaning failure, so that the checks stay in the main
// thread.
void* scratchOfNewThread(void* mainBuffer) {
  void* mine = scratchBuffer(100);
  return mine != nullptr && mine != mainBuffer ? mine : nullptr;
}

TEST(ProcessInfo, EachThreadHasItsOwnScratchBuffer) {
  void* mainBuffer = scratchBuffer(100);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, nullptr, scratchOfNewThread, mainBuffer), 0);
  void* result = nullptr;
  pthread_join(thread, &result);
  // The pointer is only compared with null and never read, because the thread that owned the
  // buffer has ended.
  EXPECT_NE(result, nullptr) << "the other thread got a buffer of its own";
}

}  // namespace
}  // namespace quarix
