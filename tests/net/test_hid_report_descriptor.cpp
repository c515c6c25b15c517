// Report descriptors recorded from real device classes give the lengths a
// host must read and write (the id byte counted); malformed ones are
// refused with the offset of the bad item, never read past their end.
#include <gtest/gtest.h>

#include <vector>

#include "net/usb/hid_report_descriptor.h"
#include "usb_fake_device.h"

namespace quarix::net {
namespace {

TEST(HidReportDescriptor, RecordedDescriptorsGiveTheirReportLengths) {
  struct Row {
    const char* file;
    uint16_t usagePage, usage, input, output;
    bool numbered;
  };
  const Row rows[] = {
      {"boot_keyboard", 0x01, 0x06, 9, 2, false},  // 8-byte input, LED output of 5 bits padded to a byte
      {"boot_mouse", 0x01, 0x02, 4, 0, false},     // buttons and two axes in 3 bytes, nothing to write
      {"numbered_64", 0xFF00, 0x01, 65, 65, true},  // 64 bytes behind report id 1, both ways
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::vector<uint8_t> bytes = test::recordedDescriptor(row.file);
    ASSERT_FALSE(bytes.empty());
    const HidParse parse = parseReportDescriptor(bytes);
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_EQ(parse.caps.usagePage, row.usagePage);
    EXPECT_EQ(parse.caps.usage, row.usage);
    EXPECT_EQ(parse.caps.inputReportByteLength, row.input);
    EXPECT_EQ(parse.caps.outputReportByteLength, row.output);
    EXPECT_EQ(parse.caps.featureReportByteLength, 0);
    EXPECT_EQ(parse.caps.numbered, row.numbered);
  }
}

TEST(HidReportDescriptor, TheLongestReportOfSeveralIdsCounts) {
  // id 1: 2 input bytes; id 2: 5 input bytes; push/pop keeps the size.
  const std::vector<uint8_t> bytes = {0x05, 0x01, 0x09, 0x00, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x02,
                                      0x81, 0x02, 0xA4, 0x85, 0x02, 0x95, 0x05, 0x81, 0x02, 0xB4, 0x95, 0x03,
                                      0xB1, 0x02, 0xC0};
  const HidParse parse = parseReportDescriptor(bytes);
  ASSERT_TRUE(parse.ok) << parse.error;
  EXPECT_EQ(parse.caps.inputReportByteLength, 6);
  EXPECT_EQ(parse.caps.featureReportByteLength, 4) << "after the pop, id 1 again with 3 bytes";
}

TEST(HidReportDescriptor, MalformedDescriptorsAreRefused) {
  struct Row {
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const Row rows[] = {
      {{0x05}, "item at 0: item data cut short"},
      {{0xA1, 0x01, 0x27, 0xFF, 0xFF}, "item at 2: item data cut short"},
      {{0xFE, 0x05, 0x00, 0x01}, "item at 0: long item cut short"},
      {{0xFE}, "item at 0: long item cut short"},
      {{0xB4}, "item at 0: pop without push"},
      {{0x85, 0x00}, "item at 0: report id outside 1 to 255"},
      {{0xC0}, "item at 0: end of a collection never opened"},
      {{0xA1, 0x01}, "item at 2: collection left open"},
      {{0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02}, "item at 10: report longer than 65534 bytes"},
  };
  for (const Row& row : rows) {
    const HidParse parse = parseReportDescriptor(row.bytes);
    EXPECT_FALSE(parse.ok) << row.error;
    EXPECT_EQ(parse.error, row.error);
  }
  std::vector<uint8_t> deep(17, 0xA4);
  EXPECT_EQ(parseReportDescriptor(deep).error, "item at 16: push nested too deep");
}

TEST(HidReportDescriptor, TheCapabilitiesRecordCarriesTheLengthsLittleEndian) {
  HidCaps caps;
  caps.usage = 0x0102;
  caps.usagePage = 0xFF00;
  caps.inputReportByteLength = 65;
  caps.outputReportByteLength = 300;
  uint8_t record[kHidCapsRecordSize];
  writeCapsRecord(caps, record);
  EXPECT_EQ(record[0], 0x02);
  EXPECT_EQ(record[3], 0xFF);
  EXPECT_EQ(inputLengthOfRecord(record), 65);
  EXPECT_EQ(outputLengthOfRecord(record), 300);
  EXPECT_EQ(record[63], 0);
}

}  // namespace
}  // namespace quarix::net
