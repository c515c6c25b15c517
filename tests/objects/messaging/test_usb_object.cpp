// The usb class with its timer thread against a fake device: requests keep
// the low byte of each character, answers are fetched by slot, a silent
// device gets the request again, a second connect replaces the timer, and
// the destructor leaves no thread, descriptor or ring behind.
#include <dirent.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "net/usb/usb_pump.h"
#include "net/usb_fake_device.h"
#include "objects/messaging/usb_object.h"
#include "test_log_capture.h"

namespace quarix {
namespace {

size_t openDescriptors() {
  size_t count = 0;
  DIR* folder = ::opendir("/proc/self/fd");
  while (folder != nullptr && ::readdir(folder) != nullptr) ++count;
  if (folder != nullptr) ::closedir(folder);
  return count;
}

// Waits up to two seconds for the device to be sent a report.
std::vector<uint8_t> nextReport(test::FakeHidraw& device) {
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> report = device.received();
    if (!report.empty()) return report;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {};
}

ScriptString* resultWithin(net::UsbRecord* record, int32_t slot) {
  for (int i = 0; i < 400; ++i) {
    if (ScriptString* answer = usbResult(record, slot)) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

class UsbObjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    device.add("hidraw1", "HID_ID=0003:00001234:00005678\n", test::recordedDescriptor("numbered_64"));
    usbInit(&record);
    record.vendorId = 0x1234;
    record.productId = 0x5678;
    record.timerDelay = 1;
  }
  void TearDown() override { usbDestroy(&record); }

  test::FakeHidraw device;
  net::UsbRecord record{};
};

TEST_F(UsbObjectTest, RequestsAndAnswersThroughTheTimer) {
  ASSERT_TRUE(usbConnect(&record));
  EXPECT_EQ(record.state, net::kUsbPumping);
  ScriptString* text = copyScriptString(u"\u0141\u00FFA");
  ASSERT_TRUE(usbRequest(&record, text, 5));
  const std::vector<uint8_t> sent = nextReport(device);
  ASSERT_EQ(sent.size(), 65u);
  EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 6), (std::vector<uint8_t>{0x41, 0xFF, 0x41, 0, 0, 0}))
      << "low bytes only; past the text and past size, zeros";
  device.answer({0x01, 'o', 'k'});
  ScriptString* answer = resultWithin(&record, 1);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(*answer, u"\u0001ok");
  EXPECT_EQ(usbResult(&record, 2), nullptr);
  EXPECT_EQ(usbResult(&record, 500), nullptr);
}

TEST_F(UsbObjectTest, ASilentDeviceIsAskedAgainAndASecondConnectReplacesTheTimer) {
  ASSERT_TRUE(usbConnect(&record));
  const int32_t firstTimer = record.timerId;
  ASSERT_TRUE(usbRequest(&record, copyScriptString(u"\u0001a"), 2));
  ASSERT_EQ(nextReport(device).size(), 65u);
  const auto asked = std::chrono::steady_clock::now();
  const std::vector<uint8_t> again = nextReport(device);
  ASSERT_EQ(again.size(), 65u);
  EXPECT_EQ(again[1], 'a');
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(250)) << "after 300 ticks of 1 ms";
  ASSERT_TRUE(usbConnect(&record));
  EXPECT_NE(record.timerId, firstTimer);
  // The read in flight was dropped with the old timer; the next request pumps.
  ASSERT_TRUE(usbRequest(&record, copyScriptString(u"\u0001b"), 2));
  ASSERT_EQ(nextReport(device).size(), 65u);
  device.answer({0x01, 'b'});
  ScriptString* answer = resultWithin(&record, 2);
  ASSERT_NE(answer, nullptr) << "the new timer pumps";
}

TEST_F(UsbObjectTest, TheDestructorStopsTheTimerAndClosesTheDevice) {
  const size_t before = openDescriptors();
  ASSERT_TRUE(usbConnect(&record));
  ASSERT_TRUE(usbRequest(&record, copyScriptString(u"\u0001x"), 2));
  ASSERT_EQ(nextReport(device).size(), 65u);
  usbDestroy(&record);
  EXPECT_EQ(openDescriptors(), before) << "timer, wake-up and device descriptors all closed";
  EXPECT_EQ(record.queue, nullptr);
  // Were a pump still running it would find this garbage.
  std::memset(static_cast<void*>(&record), 0x5A, sizeof record);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(device.received().empty());
  usbInit(&record);  // for TearDown
}

TEST_F(UsbObjectTest, ATimerThatCannotStartSaysSo) {
  test::LogCapture log;
  record.timerDelay = 0;
  EXPECT_FALSE(usbConnect(&record));
  EXPECT_EQ(record.state, net::kUsbTimerFailed);
  EXPECT_NE(log.text().find("USB timer failed to start."), std::string::npos) << log.text();
  EXPECT_EQ(record.timerId, 0xFFFF);
}

}  // namespace
}  // namespace quarix
