// Children started from an argument vector: words arrive verbatim (no shell
// reads them), the directory is the child's, only descriptors 0 to 2 reach
// it, and the end is seen through the process descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/child_process.h"

namespace quarix::platform {
namespace {

// Each test gets a fresh folder under /tmp and starts real programs through the shared children()
// service. A ChildStart carries the words and the directory, start fills a Child, wait reports
// running or exited with a code, and closeChild ends the use of that Child. runToEnd bundles this
// sequence for commands expected to finish, and the last test walks through it by hand to stop a
// child early.
class ChildProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quarix-child-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  int32_t runToEnd(const ChildStart& start) {
    Child child;
    EXPECT_EQ(children().start(start, &child), 0);
    int32_t code = -1;
    EXPECT_EQ(children().wait(child, 10000, &code), ChildWait::exited);
    children().closeChild(&child);
    return code;
  }

  static ChildProcesses& children() { return systemChildProcesses(); }
  std::string folder_;
};

TEST_F(ChildProcessTest, WordsArriveVerbatimInTheGivenDirectory) {
  ChildStart start;
  // With sh -c, the word after the script becomes $0, so "$@" starts at "a b". printf repeats its
  // format for each word, giving one line per argument and then the working directory.
  start.argv = {"sh", "-c", "printf '%s\\n' \"$@\" \"$(pwd)\" > out.txt", "sh", "a b", "$(touch made)", "-x", ";"};
  start.directory = folder_;
  EXPECT_EQ(runToEnd(start), 0);
  std::ifstream out(folder_ + "/out.txt");
  std::stringstream text;
  text << out.rdbuf();
  EXPECT_EQ(text.str(), "a b\n$(touch made)\n-x\n;\n" + folder_ + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/made"));
}

TEST_F(ChildProcessTest, OnlyTheStandardDescriptorsReachTheChild) {
  const int inherited = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  // Had one of descriptors 0 to 2 been closed, open would have returned that number, which the
  // child may rightly have.
  ASSERT_GE(inherited, 3);
  ChildStart start;
  start.argv = {"sh", "-c", "test -e /proc/self/fd/" + std::to_string(inherited)};
  EXPECT_EQ(runToEnd(start), 1);
  start.argv = {"sh", "-c", "test -e /proc/self/fd/2"};
  EXPECT_EQ(runToEnd(start), 0);
  ::close(inherited);
}

TEST_F(ChildProcessTest, MissingProgramAndTermination) {
  ChildStart missing;
  missing.argv = {"quarix-no-such-program"};
  Child child;
  EXPECT_EQ(children().start(missing, &child), ENOENT);

  ChildStart sleeper;
  sleeper.argv = {"sleep", "30"};
  ASSERT_EQ(children().start(sleeper, &child), 0);
  int32_t code = -1;
  EXPECT_EQ(children().wait(child, 50, &code), ChildWait::running);
  EXPECT_TRUE(children().terminate(child));
  EXPECT_EQ(children().wait(child, 10000, &code), ChildWait::exited);
  // Death by a signal is reported the shell's way, as 128 plus the signal number: SIGTERM is 15,
  // so 143.
  EXPECT_EQ(code, 128 + 15);
  children().closeChild(&child);
  EXPECT_FALSE(children().terminate(child));
}

}  // namespace
}  // namespace quarix::platform
