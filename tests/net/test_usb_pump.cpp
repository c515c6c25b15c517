// The usb pump against a fake device (a fake sysfs tree and a socket pair
// as its node), driven tick by tick: the device is found by its HID_ID,
// requests go out in ring order with the device's report length, answers
// come back into their slot, a silent device gets the request again after
// 300 ticks, and the ring's limits hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/usb/usb_pump.h"
#include "usb_fake_device.h"

namespace quarix::net {
namespace {

// The arrival callback is a free function with no state of its own, so the answers are collected
// here and cleared in SetUp.
std::vector<std::string> arrived;
void noteArrival(UsbRecord*, const std::string& answer) { arrived.push_back(answer); }

class UsbPumpTest : public ::testing::Test {
protected:
  void SetUp() override {
    arrived.clear();
    initUsbRecord(&record);
    record.vendorId = 0x1234;
    record.productId = 0x5678;
    // A decoy is present in each test: its product id matches and its vendor id does not, so a
    // lookup by product alone would pick the wrong device.
    device.add("hidraw0", "DRIVER=hid-generic\nHID_ID=0003:0000ABCD:00005678\n", test::recordedDescriptor("boot_mouse"));
  }
  void TearDown() override { releaseUsbRecord(&record); }

  void addOurs(const std::string& descriptor) {
    device.add("hidraw3", "HID_NAME=fixture\nHID_ID=0003:00001234:00005678\nHID_PHYS=usb-1\n",
               test::recordedDescriptor(descriptor));
  }
  // Connecting leaves the record in kUsbFound; the pumping state is set by hand, since it is what
  // makes the pump look the device up again after a silence.
  void pumping() {
    ASSERT_TRUE(connectUsbDevice(&record));
    record.state = kUsbPumping;
  }
  int32_t push(const std::vector<uint8_t>& bytes) { return pushUsbReport(&record, bytes); }
  void tick(int times = 1) {
    for (int i = 0; i < times; ++i) pumpUsb(&record, noteArrival);
  }

  test::FakeHidraw device;
  UsbRecord record{};
};

TEST_F(UsbPumpTest, TheDeviceIsFoundByItsIdsAndDescribedByItsDescriptor) {
  EXPECT_FALSE(connectUsbDevice(&record)) << "only a device of other ids exists";
  EXPECT_EQ(record.state, kUsbNotConnected);
  EXPECT_EQ(record.readHandle, -1);
  addOurs("numbered_64");
  ASSERT_TRUE(connectUsbDevice(&record));
  EXPECT_EQ(record.state, kUsbFound);
  EXPECT_EQ(inputLengthOfRecord(record.capabilities), 65);
  EXPECT_EQ(outputLengthOfRecord(record.capabilities), 65);
  // The node is opened twice, once for the read handle and once for the write handle.
  EXPECT_EQ(device.opened(), (std::vector<std::string>{"/dev/hidraw3", "/dev/hidraw3"}));
  EXPECT_GE(record.readHandle, 0);
  EXPECT_GE(record.writeHandle, 0);
}

TEST_F(UsbPumpTest, ARequestGoesOutAndItsAnswerComesBackIntoItsSlot) {
  addOurs("numbered_64");
  pumping();
  EXPECT_EQ(push({0x01, 'h', 'i'}), 1) << "the first request takes slot 1";
  // One request takes three ticks: the first writes it, the second starts the read, and the third
  // picks up the answer and returns the pump to idle.
  tick();
  std::vector<uint8_t> sent = device.received();
  ASSERT_EQ(sent.size(), 65u) << "the device's output length, zero-padded";
  EXPECT_EQ(sent[0], 0x01);
  EXPECT_EQ(sent[2], 'i');
  EXPECT_EQ(sent[3], 0);
  EXPECT_EQ(record.pumpState, kPumpStartRead);
  EXPECT_EQ(takeUsbAnswer(&record, 1), std::nullopt) << "nothing has arrived";
  tick();
  EXPECT_EQ(record.pumpState, kPumpWaiting);
  // Answers starting with the byte 0x11 count like any other.
  device.answer({0x11, 'o', 'k', 0, 'x'});
  tick();
  // The text ends at the first zero byte, so the 'x' behind it is not part of the answer.
  ASSERT_EQ(arrived, (std::vector<std::string>{"\x11ok"}));
  EXPECT_EQ(record.pumpState, kPumpIdle);
  EXPECT_EQ(takeUsbAnswer(&record, 1), std::optional<std::string>("\x11ok"));
  EXPECT_EQ(takeUsbAnswer(&record, 1), std::optional<std::string>("\x11ok")) << "a fetched answer stays";
  // Fetching marks the slot as taken but does not clear it, so the same answer can be fetched
  // again.
  EXPECT_EQ(record.queue->ring.slots[1].taken, 1);
}

TEST_F(UsbPumpTest, UnnumberedDevicesAnswerBehindAZeroIdByte) {
  addOurs("boot_keyboard");
  pumping();
  push({0x00, 0x02});
  tick(2);
  EXPECT_EQ(device.received(), (std::vector<uint8_t>{0x00, 0x02})) << "two bytes: the id and the LED byte";
  // The device sends eight bytes without an id and the pump stores them behind a zero: report byte
  // 0 lands in answer[1], byte 2 (0x04) in answer[3], and the last one in answer[8].
  device.answer({0x02, 0x00, 0x04, 0, 0, 0, 0, 0});
  tick();
  const UsbSlot& slot = record.queue->ring.slots[1];
  EXPECT_EQ(slot.valid, 1);
  EXPECT_EQ(slot.answer[0], 0x00);
  EXPECT_EQ(slot.answer[1], 0x02);
  EXPECT_EQ(slot.answer[3], 0x04);
  EXPECT_EQ(slot.answer[9], 0x00) << "beyond the report the area is zero";
  EXPECT_EQ(arrived, (std::vector<std::string>{""})) << "text ends at the id byte";
}

TEST_F(UsbPumpTest, LongReportsAreCutToTheAnswerArea) {
  // Claims 129-byte input reports and 65-byte output.
  std::vector<uint8_t> descriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x96, 0x80, 0x00,
                                     0x81, 0x02, 0x95, 0x40, 0x91, 0x02, 0xC0};
  device.add("hidraw3", "HID_ID=0003:00001234:00005678\n", descriptor);
  pumping();
  EXPECT_EQ(inputLengthOfRecord(record.capabilities), 129);
  // The request is longer than the device's output report, so only its first 65 bytes are written.
  std::vector<uint8_t> huge(200, 'r');
  push(huge);
  tick(2);
  EXPECT_EQ(device.received().size(), 65u);
  // Of the 128 bytes, 65 fit behind the id byte, in answer[1] to answer[65]. The other 63 are
  // dropped and must not run into slot 2.
  device.answer(std::vector<uint8_t>(128, 'a'));
  tick();
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0], "") << "id byte 0 first";
  const UsbSlot& slot = record.queue->ring.slots[1];
  EXPECT_EQ(slot.answer[65], 'a') << "65 report bytes behind the id";
  EXPECT_EQ(record.queue->ring.slots[2].valid, 0) << "the next slot is untouched";
}

TEST_F(UsbPumpTest, ASilentDeviceGetsTheRequestAgainAfter300Ticks) {
  addOurs("numbered_64");
  pumping();
  push({0x01, 'q'});
  tick(2);
  ASSERT_EQ(device.received().size(), 65u);
  // The wait must exceed the limit and not just reach it: after 300 silent ticks the pump still
  // waits, and the 301st acts.
  tick(kUsbSilentTicks);
  EXPECT_EQ(record.pumpState, kPumpWaiting) << "still waiting at 300";
  EXPECT_EQ(record.queue->waitTicks, kUsbSilentTicks);
  // This one tick both gives the device up and writes the request again; the lookup follows in the
  // next tick.
  tick();
  EXPECT_EQ(record.state, kUsbNotConnected) << "a pumping record looks the device up again";
  const std::vector<uint8_t> again = device.received();
  ASSERT_EQ(again.size(), 65u) << "written again";
  EXPECT_EQ(again[1], 'q');
  tick();
  EXPECT_EQ(record.state, kUsbFound) << "found again by the pump";
  // Two opens for the first connection and two for the second.
  EXPECT_EQ(device.opened().size(), 4u);
  device.answer({0x01, 'z'});
  tick(2);
  EXPECT_EQ(arrived, (std::vector<std::string>{"\x01z"}));
}

TEST_F(UsbPumpTest, TheRingHolds499PendingRequestsAndAFullOneIsEmptied) {
  // Requests take slots 1 to 499 in order. The cast wraps above 255, which does not matter because
  // only the slot numbers are checked.
  for (int32_t i = 1; i < kUsbRingCapacity; ++i) ASSERT_EQ(push({static_cast<uint8_t>(i)}), i);
  // The push that finds the ring full is refused and also discards the 499 waiting requests: head
  // and tail return to 0, and the next push gets slot 1 again.
  EXPECT_EQ(push({0xAA}), -1) << "the 500th without sending";
  EXPECT_EQ(record.queue->ring.head, 0);
  EXPECT_EQ(record.queue->ring.tail, 0);
  EXPECT_EQ(push({0xBB}), 1) << "queueing starts over";
}

TEST_F(UsbPumpTest, SlotsOutsideTheRingOrNeverAnsweredGiveNothing) {
  // The values cover both sides of each end of the ring, and a number far beyond it. The ones
  // inside hold no answer yet, so they give nothing either.
  for (int32_t slot : {-1, 0, 1, 499, 500, 1 << 30}) {
    EXPECT_EQ(takeUsbAnswer(&record, slot), std::nullopt) << slot;
  }
  const UsbSlot& fresh = record.queue->ring.slots[7];
  // The valid flag, not the bytes, tells whether an answer is there: unused slots are filled with
  // 0xFF, whereas a stored answer is padded with zeros.
  EXPECT_EQ(fresh.valid, 0);
  EXPECT_EQ(fresh.request[0], 0xFF);
  EXPECT_EQ(fresh.answer[65], 0xFF);
}

TEST_F(UsbPumpTest, NoDeviceMeansNoWrites) {
  // The state is forced without a connect, so the record has no handles and the only matching
  // entry is missing from the fake tree.
  record.state = kUsbPumping;
  push({0x01});
  tick(3);
  EXPECT_EQ(record.pumpState, kPumpIdle);
  // The request is not lost: the tail has not moved past it, so it is still pending after three
  // ticks.
  EXPECT_EQ(record.queue->ring.tail, 0) << "nothing sent without handles";
}

}  // namespace
}  // namespace quarix::net
