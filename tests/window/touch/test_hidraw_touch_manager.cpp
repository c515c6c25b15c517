// The HID digitiser sources on the kernel's raw HID nodes: devices are
// found by the vendor in sysfs's uevent files, and reports written to the
// node (a FIFO here) become touch events on the window thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "window/null/null_window_manager.h"
#include "window/touch/hidraw_touch_manager.h"

namespace quarix {
namespace {

// HID_ID holds bus, vendor and product as hexadecimal fields between colons. The rows cover the
// line's place in the text and the ways a field can fail to be a 32-bit number.
TEST(HidrawDevices, TheVendorAndProductOfAUevent) {
  struct Row {
    const char* reason;
    const char* uevent;
    bool ok;
    uint32_t vendor, product;
  };
  const Row rows[] = {
      {"a USB screen", "DRIVER=hid-multitouch\nHID_ID=0003:00001926:00000DC2\nHID_NAME=x\n", true, 0x1926, 0x0DC2},
      {"the last line without its end", "HID_ID=0003:0000192F:00000001", true, 0x192F, 1},
      {"no id line", "DRIVER=hid-generic\n", false, 0, 0},
      {"two fields only", "HID_ID=0003:00001926\n", false, 0, 0},
      {"not hexadecimal", "HID_ID=0003:0000XYZ0:00000001\n", false, 0, 0},
      {"an empty field", "HID_ID=0003::00000001\n", false, 0, 0},
      {"too large for 32 bits", "HID_ID=0003:1000000000:00000001\n", false, 0, 0},
  };
  for (const Row& row : rows) {
    uint32_t vendor = 0, product = 0;
    EXPECT_EQ(hidIdOfUevent(row.uevent, vendor, product), row.ok) << row.reason;
    // A refused uevent is checked by its return value alone; what it leaves in the two outputs is
    // not pinned down.
    if (!row.ok) continue;
    EXPECT_EQ(vendor, row.vendor) << row.reason;
    EXPECT_EQ(product, row.product) << row.reason;
  }
}

// Lays out a private copy of the two folders the source reads: class/<name>/device/uevent and dev.
// Each test gets its own root, removed again in TearDown.
class FakeHidTree : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quarix-hidraw-XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(root_ + "/dev");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Only the uevent is written. A test that wants to open the device must create the node under
  // dev itself. The class folder does not exist until the first call.
  void device(const std::string& name, const std::string& hidId) {
    std::filesystem::create_directories(root_ + "/class/" + name + "/device");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // anything lists the folder.
    std::ofstream(root_ + "/class/" + name + "/device/uevent") << "HID_ID=" << hidId << "\n";
  }
  std::string classRoot() const { return root_ + "/class"; }
  std::string devRoot() const { return root_ + "/dev"; }
  std::string root_;
};

// The devices are made out of name order, so that the expected first entry, hidraw1, shows that
// the listing sorts them. No node exists under dev here, so making a source must not depend on
// opening one.
TEST_F(FakeHidTree, TheVendorsFirstNodeIsChosen) {
  device("hidraw3", "0003:0000192F:00000001");
  device("hidraw1", "0003:0000046D:0000C077");
  device("hidraw2", "0003:0000192F:00000002");
  device("hidraw0", "garbage");
  const std::vector<HidrawDevice> found = listHidrawDevices(classRoot(), devRoot());
  ASSERT_EQ(found.size(), 3u) << "the unreadable uevent is left out";
  EXPECT_EQ(found[0].node, devRoot() + "/hidraw1");
  auto avago = makeHidrawTouchSource(kAvagoVendor, 0, 0, classRoot(), devRoot());
  ASSERT_NE(avago, nullptr);
  EXPECT_EQ(avago->name(), "_touch_avago_hid");
  EXPECT_EQ(makeHidrawTouchSource(kNextWindowVendor, 0, 0, classRoot(), devRoot()), nullptr);
  EXPECT_EQ(makeHidrawTouchSource(kAvagoVendor, 0, 0, root_ + "/missing", devRoot()), nullptr);
}

// Logs downs and ups as text, with the width but without the height.
class TouchWindow : public NullWindowManager {
public:
  TouchWindow() : NullWindowManager(0, 0, 640, 480, 0) {}
  int32_t onTouchDown(int32_t px, int32_t py, int32_t w, int32_t, int32_t id) override {
    return note("down", px, py, w, id);
  }
  int32_t onTouchUp(int32_t px, int32_t py, int32_t w, int32_t, int32_t id) override { return note("up", px, py, w, id); }
  std::string log;

private:
  int32_t note(const char* what, int32_t px, int32_t py, int32_t w, int32_t id) {
    log += std::string(what) + " " + std::to_string(px) + "," + std::to_string(py) + " " + std::to_string(w) + " #" +
           std::to_string(id) + ";";
    return 0;
  }
};

TEST_F(FakeHidTree, ReportsFromTheNodeReachTheWindowThread) {
  device("hidraw0", "0003:0000192F:00000001");
  const std::string node = devRoot() + "/hidraw0";
  // The FIFO must exist before the source is registered, as it takes the place of the device node.
  ASSERT_EQ(mkfifo(node.c_str(), 0600), 0);
  auto source = makeHidrawTouchSource(kAvagoVendor, 0, 0, classRoot(), devRoot());
  ASSERT_NE(source, nullptr);
  TouchWindow window;
  // A non-null pointer to no object: nothing reached in this test may dereference it, and it is
  // set back to null before the window is destroyed.
  window.renderer = reinterpret_cast<Renderer*>(uintptr_t{1});
  ASSERT_EQ(source->registerWindow(window), 0);
  // Opening a FIFO for writing blocks until a reader has it open, so registerWindow has to come
  // first.
  const int writer = open(node.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  // Report 0xAA with one record: contact 5 at (256, 128), area 25; then none.
  const uint8_t down[] = {0xAA, 0, 0, 0, 1, 0x05, 0x01, 0x00, 0x00, 0x80, 0, 0, 0x00, 0x19};
  // On the node the report id is byte 0 and the count byte 4, each one place earlier than in the
  // reports handed straight to AvagoHidDecoder.
  const uint8_t up[] = {0xAA, 0, 0, 0, 0};
  const uint8_t other[] = {0x01, 2, 3};
  ASSERT_EQ(write(writer, down, sizeof(down)), static_cast<ssize_t>(sizeof(down)));
  // Touches reach the log only through pumpMessages on this thread, so the loop alternates waiting
  // and pumping, for about a second at most.
  for (int i = 0; i < 100 && window.log.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window.pumpMessages();
  }
  ASSERT_EQ(write(writer, other, sizeof(other)), static_cast<ssize_t>(sizeof(other)));
  // A FIFO keeps no borders between writes. The pause gives the source time to read this report by
  // itself; otherwise it could arrive in one read together with the next.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(write(writer, up, sizeof(up)), static_cast<ssize_t>(sizeof(up)));
  for (int i = 0; i < 100 && window.log.find("up") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window.pumpMessages();
  }
  close(writer);
  source->unregisterWindow(window);
  // Contact 5 appears as slot 0, and the width 5 is the root of area 25. The up report has no
  // record, so its position and size come from the down.
  EXPECT_EQ(window.log, "down 256,128 5 #0;up 256,128 5 #0;") << "by slot, the other report dropped";
  window.renderer = nullptr;
}

}  // namespace
}  // namespace quarix
