// The record every channel carries, byte for byte.
#include "net/ipc/ipc_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace quarix {
namespace {

// Reads four bytes as a little-endian number, from the highest offset down: EF BE AD DE becomes
// 0xDE, 0xDEAD, 0xDEADBE and then 0xDEADBEEF.
uint32_t wordAt(const IpcRecordBytes& record, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | record[offset + static_cast<size_t>(i)];
  return value;
}

TEST(IpcRecord, EncodesEveryFieldAtItsOffset) {
  IpcRecordBytes record;
  // The record starts out full of 0xAA, so the zeros found below must have been written by the
  // encoder.
  record.fill(0xAA);
  ASSERT_TRUE(encodeIpcRecord(kIpcOutOfBand, "/run/q/glimmerdesk_p1_i0", "/run/q/glimmerdesk_p2_i0", "hi", &record));
  EXPECT_EQ(wordAt(record, 0), 0xDEADBEEFu);
  EXPECT_EQ(record[0], 0xEF) << "little-endian";
  EXPECT_EQ(wordAt(record, 4), 1u);
  // The third word is the text's length in bytes, 2 for "hi". Two address fields of 260 bytes
  // follow at 12 and 272, and the text starts at 532.
  EXPECT_EQ(wordAt(record, 8), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[12])), "/run/q/glimmerdesk_p1_i0");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[272])), "/run/q/glimmerdesk_p2_i0");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[532])), "hi");
  EXPECT_EQ(record[534], 0) << "zero-filled after the text";
  EXPECT_EQ(record[kIpcRecordSize - 1], 0);
}

TEST(IpcRecord, PayloadLimits) {
  IpcRecordBytes record;
  EXPECT_TRUE(encodeIpcRecord(kIpcInBand, "a", "b", std::string(8192, 'x'), &record));
  auto full = decodeIpcRecord(record.data(), record.size());
  ASSERT_TRUE(full);
  EXPECT_EQ(full->text.size(), 8192u);
  EXPECT_FALSE(full->outOfBand);
  EXPECT_FALSE(encodeIpcRecord(kIpcInBand, "a", "b", std::string(8193, 'x'), &record));
  // Addresses longer than their field are cut, never spilled into the next.
  ASSERT_TRUE(encodeIpcRecord(kIpcInBand, std::string(300, 's'), "r", "p", &record));
  // Of 300 letters the first 260 fill bytes 12 to 271, which leaves no room for a terminating
  // zero; the next field still begins intact at 272.
  EXPECT_EQ(record[271], 's');
  EXPECT_EQ(record[272], 'r');
}

TEST(IpcRecord, DecodeRefusesOrClampsWhatIsNotOurs) {
  IpcRecordBytes good;
  ASSERT_TRUE(encodeIpcRecord(kIpcInBand, "a", "b", "text", &good));
  std::vector<uint8_t> longer(good.begin(), good.end());
  longer.push_back(0);
  IpcRecordBytes badMagic = good;
  badMagic[0] ^= 1;
  IpcRecordBytes overlong = good;
  // Bytes 8 and 9 are the low end of the length: 0x23 * 256 + 0x28 = 8,960 + 40 = 9,000, more than
  // the payload holds.
  overlong[8] = 0x28;  // 9,000
  overlong[9] = 0x23;
  IpcRecordBytes kindHighByte = good;
  // The kind word now reads 256, which is not zero, but its low byte still is, so the record stays
  // in-band.
  kindHighByte[5] = 1;  // only the low byte says out-of-band

  EXPECT_FALSE(decodeIpcRecord(good.data(), good.size() - 1)) << "short";
  EXPECT_FALSE(decodeIpcRecord(longer.data(), longer.size())) << "long";
  EXPECT_FALSE(decodeIpcRecord(badMagic.data(), badMagic.size())) << "magic";
  EXPECT_FALSE(decodeIpcRecord(nullptr, 0)) << "empty";
  auto clamped = decodeIpcRecord(overlong.data(), overlong.size());
  ASSERT_TRUE(clamped);
  // The length field sets the text's size, not the first zero byte: the result is "text" followed
  // by 8,188 zeros.
  EXPECT_EQ(clamped->text.size(), 8192u) << "length 9,000 reads the payload only";
  EXPECT_EQ(clamped->text.substr(0, 4), "text");
  auto inBand = decodeIpcRecord(kindHighByte.data(), kindHighByte.size());
  ASSERT_TRUE(inBand);
  EXPECT_FALSE(inBand->outOfBand);
}

}  // namespace
}  // namespace quarix
