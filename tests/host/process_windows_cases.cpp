// The process class with windows, on a display with a window manager: the
// program's window is found by its pid, minimising and restoring it are
// reported to its own record only, keys reach it through XTest, and close
// asks it to close the way a close button does.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "frame_pump.h"
#include "host/layer_messaging.h"
#include "objects/process/process_object.h"
#include "platform/process_windows.h"
#include "support/shared_member.h"

namespace quarix::test {
namespace {

const std::string kProbe = QUARIX_PROCESS_WINDOW_PROBE;

class ProcessWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    installLayerMessaging();
    ::setenv("QUARIX_PROBE_DIR", work.path().c_str(), 1);
  }

  ProcessRecord* record(const std::string& name) {
    return reinterpret_cast<ProcessRecord*>(const_cast<ScriptObject*>(pump.object(name)));
  }

  bool waitFor(const std::string& path) {
    for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i) {
      pump.turn(16);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::filesystem::exists(path);
  }

  void run(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  TempDir work;
  FramePump pump;
};

TEST_F(ProcessWindowsTest, MinimiseKeysAndClose) {
  ASSERT_TRUE(pump.load("INSTANCE process shown\nEND\nINSTANCE process other\nEND\n"
                        "PRINTLN \"open \", shown.open(\"" + kProbe + "\"), other.open(\"" + kProbe + "\")\n"
                        "METHOD on_minimize(process o)\nPRINTLN \"minimize \", o.pid\nEND\n"
                        "METHOD on_resize(process o)\nPRINTLN \"resize \", o.pid\nEND\n"
                        "METHOD on_complete(process o)\nPRINTLN \"complete \", o.state\nEND\n"));
  pump.start();
  const int32_t pid = record("shown")->pid;
  const int32_t otherPid = record("other")->pid;
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitFor(work.file(std::to_string(pid) + ".ready")));
  ASSERT_TRUE(waitFor(work.file(std::to_string(otherPid) + ".ready")));
  const std::vector<uint32_t> windows = platform::systemProcessWindows().windowsOf(pid);
  ASSERT_EQ(windows.size(), 1u) << "found by the pid it names";
  const std::string id = std::to_string(windows[0]);

  run("xdotool windowminimize --sync " + id);
  std::string log = pump.turnUntilPrinted("minimize ");
  EXPECT_NE(log.find("minimize " + std::to_string(pid) + "\n"), std::string::npos) << log;
  run("xdotool windowactivate --sync " + id);
  log += pump.turnUntilPrinted("resize ");
  EXPECT_NE(log.find("resize " + std::to_string(pid) + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(" " + std::to_string(otherPid) + "\n"), std::string::npos) << "the other record saw nothing\n" << log;

  processKeyPress(record("shown"), 'Q', 0x10);
  processKeyPress(record("shown"), '1', 0);
  processKeyPress(record("shown"), 0, 0);
  const std::string keys = work.file(std::to_string(pid) + ".keys");
  for (int i = 0; i < 200 && readFile(keys).size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(readFile(keys), "Q1") << "shift held around the first key; key 0 presses nothing";

  EXPECT_TRUE(processClose(record("shown")));
  // Asked to close, or already ended and reset (by the completion thread,
  // whose stores are read as the engine reads them).
  const int32_t closing = observe(record("shown")->state);
  EXPECT_TRUE(closing == kProcessCloseRequested || closing == kProcessIdle);
  log = pump.turnUntilPrinted("complete ");
  EXPECT_NE(log.find("complete 0\n"), std::string::npos) << "the window was asked to close and the program ended\n" << log;
  EXPECT_NE(observe(record("other")->pid), 0) << "the other program still runs";
  EXPECT_TRUE(processClose(record("other")));
  pump.turnUntilPrinted("complete ");
}

}  // namespace
}  // namespace quarix::test
