// The media remotes on the kernel's raw HID nodes: only nodes whose report
// descriptor is a remote's buttons or a consumer control are read, and a
// report naming a key reaches the window as a key down, or as a background
// key while the window lacks the focus. Descriptors are outside bytes:
// truncated items are refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "window/null/null_window_manager.h"
#include "window/remote_control_reader.h"
#include "window/remote_keys.h"

namespace quarix {
namespace {

// Two levels are checked: the descriptor test alone, on byte strings, and then the whole reader on
// a made-up device tree in a temporary directory. In the tree a regular file plays the report
// descriptor and a FIFO plays the device node. Reports written to the FIFO pass through the reader
// and come out as key callbacks while the test pumps the window's messages. The FIFO's other end
// has to stay open for as long as the reader lives.
TEST(RemoteControlDescriptor, TopLevelUsages) {
  struct Row {
    const char* reason;
    std::vector<uint8_t> descriptor;
    bool remote;
  };
  // The mouse row ends in the same four bytes that make the first row a remote, but there they
  // come after the collection has opened, so they do not count. In the long item cut short, the
  // length byte promises 5 bytes and only one follows.
  const Row rows[] = {
      {"consumer control", {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01}, true},
      {"the remote's vendor page", {0x06, 0xBC, 0xFF, 0x09, 0x88, 0xA1, 0x01}, true},
      {"a two-byte usage", {0x06, 0xBC, 0xFF, 0x0A, 0x88, 0x00, 0xA1, 0x01}, true},
      {"a four-byte usage names its page", {0x0B, 0x01, 0x00, 0x0C, 0x00, 0xA1, 0x01}, true},
      {"a keyboard", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01}, false},
      {"a mouse", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x0C, 0x09, 0x01}, false},
      {"a long item skipped", {0xFE, 0x01, 0x10, 0x00, 0x05, 0x0C, 0x09, 0x01}, true},
      {"a long item cut short", {0xFE, 0x05, 0x10, 0x00}, false},
      {"a usage page cut short", {0x06, 0xBC}, false},
      {"no usage", {0x05, 0x0C, 0xA1, 0x01}, false},
      {"empty", {}, false},
  };
  for (const Row& row : rows) EXPECT_EQ(isRemoteControlDescriptor(row.descriptor), row.remote) << row.reason;
}

// Logs foreground and background keys under different words, so the final comparison also proves
// which callback was used.
class KeyWindow : public NullWindowManager {
public:
  KeyWindow() : NullWindowManager(0, 0, 100, 100, 0) {}
  int32_t onKeyDown(int32_t code, int32_t) override {
    log += "down " + std::to_string(code) + ";";
    return 0;
  }
  int32_t onKeyDownSink(int32_t code, int32_t) override {
    log += "sink " + std::to_string(code) + ";";
    return 0;
  }
  std::string log;
};

TEST(RemoteControlReader, RemoteReportsBecomeBackgroundKeys) {
  char pattern[] = "/tmp/quarix-remote-XXXXXX";
  const std::string root = mkdtemp(pattern);
  // Both halves of a device share one name: the descriptor under class decides whether the node of
  // that name under dev is opened.
  auto node = [&](const std::string& name, std::vector<uint8_t> descriptor) {
    std::filesystem::create_directories(root + "/class/" + name + "/device");
    std::ofstream(root + "/class/" + name + "/device/report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));
    std::filesystem::create_directories(root + "/dev");
    mkfifo((root + "/dev/" + name).c_str(), 0600);
  };
  KeyWindow window;
  EXPECT_EQ(openRemoteControls(window, root + "/class", root + "/dev"), nullptr) << "no node at all";
  node("hidraw0", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01});
  EXPECT_EQ(openRemoteControls(window, root + "/class", root + "/dev"), nullptr) << "a keyboard is no remote";
  node("hidraw1", {0x06, 0xBC, 0xFF, 0x09, 0x88, 0xA1, 0x01});
  // Held open for writing (and reading) so that the node never hangs up.
  const int writer = open((root + "/dev/hidraw1").c_str(), O_RDWR | O_NONBLOCK);
  // On Linux a FIFO opened for both reading and writing needs no peer, so this succeeds before the
  // reader exists. Write-only and non-blocking would fail here.
  ASSERT_GE(writer, 0);
  auto reader = openRemoteControls(window, root + "/class", root + "/dev");
  ASSERT_NE(reader, nullptr);
  // The middle report names no key, so three reports must give just two log entries.
  const uint8_t red[] = {3, 0x5B}, nothing[] = {3, 0x00}, info[] = {2, 9, 2};
  for (const auto& report : {std::vector<uint8_t>(red, red + 2), std::vector<uint8_t>(nothing, nothing + 2),
                             std::vector<uint8_t>(info, info + 3)}) {
    ASSERT_EQ(write(writer, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    // A FIFO is a byte stream without report boundaries. The pause lets the reader take each
    // report before the next is written; otherwise two could arrive in one read and match no key.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  // Waits at most about a second and stops early at 373, the key of the last report.
  for (int i = 0; i < 100 && window.log.find("373") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window.pumpMessages();
  }
  // The reader goes first, while its node is still held open and the tree still exists.
  reader.reset();
  close(writer);
  std::filesystem::remove_all(root);
  EXPECT_EQ(window.log, "sink 368;sink 373;") << "the null window never has the focus";
}

}  // namespace
}  // namespace quarix
