/*
 * Points the log at a file in a temporary directory, writes through logPrintf and its helpers, and
 * compares the text of the file. The level decides the prefix, the line end and whether anything
 * is written at all. The tests read the file while the log is still set to it, so a message must
 * have reached it by the time the call returns.
 */
#include "support/log.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../common/temp_dir.h"

namespace quarix {
namespace {

class LogTest : public ::testing::Test {
protected:
  void SetUp() override { setLogFilePath(dir.file("log.txt")); }
  // The log path outlives the fixture, so it is cleared before dir goes.
  void TearDown() override { setLogFilePath(""); }
  std::string logText() const { return test::readFile(dir.file("log.txt")); }

  test::TempDir dir;
};

struct LevelCase {
  int level;
  const char* expected;
  const char* why;
};

TEST_F(LogTest, EachLevelWritesItsLineFormat) {
  const LevelCase cases[] = {
      {0, "fatal: m\n", "fatal prefix"},
      {1, "error: m\n", "error prefix"},
      {2, "warning: m\n", "warning prefix"},
      {3, "info: m\n", "info prefix"},
      {4, "m", "raw text has no line end"},
      {5, "m\n", "5..11 are bare lines"},
      {11, "m\n", "5..11 are bare lines"},
      {12, "gc: m\n", "collector warnings"},
      {13, "usb: m\n", "usb traces"},
      {17, "m\n", "17 is never filtered"},
      {18, "", "verbosity levels are above the threshold"},
      {21, "", "verbosity levels are above the threshold"},
      {22, "m\n", "above 21 is a bare line"},
      {-1, "m\n", "negative levels are bare lines"},
  };
  for (const LevelCase& c : cases) {
    // Each level starts without the earlier output, which relies on the log creating a deleted
    // file again, as DeletedFileIsCreatedAgain checks.
    std::filesystem::remove(dir.file("log.txt"));
    logPrintf(c.level, "%s", "m");
    EXPECT_EQ(logText(), c.expected) << "level " << c.level << ": " << c.why;
  }
}

TEST_F(LogTest, TwoRawMessagesShareALineAndPercentIsLiteral) {
  logPrintf(kLogRaw, "a");
  logPrintf(kLogRaw, "%s", "b%d");
  // The raw text before it has no line end, so this message, prefix and all, continues the same
  // line.
  logPrintf(kLogInfo, "%s", "100%");
  EXPECT_EQ(logText(), "ab%dinfo: 100%\n");
}

TEST_F(LogTest, NothingIsWrittenWithoutALogFile) {
  setLogFilePath("");
  logPrintf(kLogError, "lost");
  // Also shows that setting a path, as SetUp did, does not create the file.
  EXPECT_FALSE(std::filesystem::exists(dir.file("log.txt")));
}

TEST_F(LogTest, UnopenableFileDropsTheMessagesAndSaysSoOnce) {
  setLogFilePath(dir.file("missing/dir/log.txt"));
  // Capturing starts after the path is set: the failure is reported by the first write, not by
  // setLogFilePath.
  testing::internal::CaptureStderr();
  logPrintf(kLogError, "lost");
  logPrintf(kLogError, "lost again");
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, "cannot write the log file '" + dir.file("missing/dir/log.txt") + "': No such file or directory\n");
}

TEST_F(LogTest, DeletedFileIsCreatedAgain) {
  logPrintf(kLogInfo, "one");
  // Takes "one" with it; the next message must go to a new file at the same path, not to the
  // removed one.
  std::filesystem::remove(dir.file("log.txt"));
  logPrintf(kLogInfo, "two");
  EXPECT_EQ(logText(), "info: two\n");
}

TEST_F(LogTest, HresultAndErrorTexts) {
  logHresult(kLogWarning, "CreateDevice", 0x8000ffffu);
  // The code is padded to eight hex digits, so 1 becomes 00000001.
  logHresult(kLogWarning, "Small", 0x1u);
  logErrorNumber(kLogWarning, "open", 2);
  EXPECT_EQ(logText(),
            "warning: CreateDevice failed, hr=8000ffff.\n"
            "warning: Small failed, hr=00000001.\n"
            "warning: open failed with error 2: No such file or directory\n");
}

// Messages longer than the stack buffer are written whole: a script that
// prints a long text keeps all of it and its line end, so the next line
// does not join it.
TEST_F(LogTest, LongMessagesAreWrittenWholeWithTheirLineEnd) {
  const std::string huge(20000, 'x');
  logPrintf(kLogInfo, "%s", huge.c_str());
  logPrintf(kLogRaw, "%s\n", huge.c_str());
  // The precision cuts the text to 8191 characters; with its line end the message is 8192 long.
  logPrintf(kLogRaw, "%.*s\n", 8191, huge.c_str());
  logPrintf(kLogRaw, "next\n");
  const std::string exact(8191, 'x');
  EXPECT_EQ(logText(), "info: " + huge + "\n" + huge + "\n" + exact + "\n" + "next\n");
}

TEST_F(LogTest, PersonalChannelsFollowTheConfiguredUser) {
  // Channels 14 to 16 each read a variable named after their number and write only if it names the
  // current user. Unset and another name are both silent.
  unsetenv("QUARIX_LOG_CHANNEL_14");
  logPrintf(14, "silent without a name");
  setenv("QUARIX_LOG_CHANNEL_15", "nobody-with-this-name", 1);
  logPrintf(15, "silent for another user");
  const char* user = getenv("USER");
  setenv("QUARIX_LOG_CHANNEL_16", user && *user ? user : "root", 1);
  logPrintf(16, "mine");
  // The environment belongs to the whole process, so later tests would see these values.
  unsetenv("QUARIX_LOG_CHANNEL_15");
  unsetenv("QUARIX_LOG_CHANNEL_16");
  EXPECT_EQ(logText(), "mine\n");
}

TEST_F(LogTest, LinesFromManyThreadsNeverInterleave) {
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each thread ends its lines with 100 copies of its own letter, so a mixed line can be
      // recognised.
      for (int i = 0; i < kLines; ++i) logPrintf(kLogInfo, "thread %d line %d %s", t, i, std::string(100, 'a' + t).c_str());
    });
  }
  for (auto& thread : threads) thread.join();
  std::string text = logText();
  size_t lines = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Must stop the test: with npos, end + 1 wraps to 0 and the loop would start over without end.
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(start, end - start);
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "info: thread %d line %d", &t, &i), 2) << line;
    // The number at the start of the line must match the letters at its end, so a line pieced
    // together from two threads fails.
    EXPECT_EQ(line.substr(line.size() - 100), std::string(100, 'a' + t));
    ++lines;
    start = end + 1;
  }
  // 8 threads of 200 lines give 1600, so none was lost or split.
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace quarix
