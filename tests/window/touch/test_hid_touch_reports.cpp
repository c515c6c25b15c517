// Recorded digitiser reports into contacts: the NextWindow screen's two
// contacts with their down flags, the Avago digitiser's four slots, and
// reports that are cut short or announce more records than they hold.
#include <gtest/gtest.h>

#include <cstring>

#include "window/touch/hid_touch_reports.h"

namespace quarix {
namespace {

// One line of text per report lets a test compare kind, position, size, id and order at once. The
// names are indexed by the numeric value of the change, so they must stay in the order of that
// enum.
std::string describe(const std::vector<HidTouch>& touches) {
  static constexpr const char* kNames[] = {"down", "move", "up"};
  std::string text;
  for (const HidTouch& t : touches) {
    text += std::string(kNames[static_cast<int>(t.change)]) + " " + std::to_string(t.x) + "," + std::to_string(t.y) +
            " " + std::to_string(t.width) + "x" + std::to_string(t.height) + " #" + std::to_string(t.id) + ";";
  }
  return text;
}

// Overwrites four bytes in place, highest byte first; the vector must already reach at + 4, since
// nothing here grows it.
void putFloat(std::vector<uint8_t>& out, size_t at, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (24 - 8 * i));
}
void put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value);
}

// A NextWindow report: contact 0 only, or both when `second` is given.
std::vector<uint8_t> nextWindow(uint8_t state, float x, float y, int secondState = -1) {
  // A contact takes 13 bytes: state, two floats, two 16-bit sizes. After 3 leading bytes the first
  // contact fills bytes 3 to 15 and the second 16 to 28, hence 16 or 29 bytes in all, with 13 or
  // 26 in the length byte.
  std::vector<uint8_t> report(secondState < 0 ? 16 : 29, 0);
  report[1] = 0x58;
  report[2] = secondState < 0 ? 13 : 26;
  report[3] = state;
  putFloat(report, 4, x);
  putFloat(report, 8, y);
  put16(report, 12, 7);
  put16(report, 14, 9);
  if (secondState >= 0) {
    report[16] = static_cast<uint8_t>(secondState);
    // The second contact sits at the right end of the x range and keeps zero width and height, so
    // on a 1000 wide display it reads as "1000,0 0x0".
    putFloat(report, 17, 32767.0f);
    putFloat(report, 21, 0.0f);
  }
  return report;
}

// One decoder takes the steps in turn, so each expectation depends on the down flags left by the
// steps before it. For the scaling, 16383.5 / 32767 * 1000 gives 500, and 3276.8 gives 100.
TEST(NextWindowHid, DownFlagsFilterRepeatedAndStrayStates) {
  NextWindowHidDecoder decoder(1000, 500);
  struct Step {
    std::vector<uint8_t> report;
    const char* expected;
    const char* why;
  };
  const std::vector<Step> steps = {
      {nextWindow(2, 100, 100), "", "a move before any down"},
      {nextWindow(3, 100, 100), "", "an up of a contact that is not down"},
      {nextWindow(1, 16383.5f, 32767), "down 500,500 7x9 #0;", "positions scale from 0..32767 to the display"},
      {nextWindow(1, 0, 0), "", "a second down of a contact that is down"},
      {nextWindow(2, 3276.8f, 0), "move 100,0 7x9 #0;", ""},
      {nextWindow(3, 3276.8f, 0, 1), "up 100,0 7x9 #0;down 1000,0 0x0 #1;", "the second contact has its own flag"},
  };
  for (const Step& step : steps) {
    std::vector<HidTouch> touches;
    // A filtered state still returns true with no touches; false is kept for reports that are
    // refused altogether.
    EXPECT_TRUE(decoder.decode(step.report, touches)) << step.why;
    EXPECT_EQ(describe(touches), step.expected) << step.why;
  }
}

TEST(NextWindowHid, OtherAndShortReportsAreRefused) {
  NextWindowHidDecoder decoder(1000, 500);
  auto other = nextWindow(1, 0, 0);
  other[1] = 0x57;
  auto small = nextWindow(1, 0, 0);
  small[2] = 12;
  auto cut = nextWindow(1, 0, 0);
  // Ten bytes end in the middle of y, which fills bytes 8 to 11.
  cut.resize(10);
  auto secondCut = nextWindow(1, 0, 0, 1);
  // Twenty bytes hold the first contact whole, but end inside the second one's x, which starts at
  // byte 17.
  secondCut.resize(20);
  std::vector<HidTouch> touches;
  EXPECT_FALSE(decoder.decode(other, touches)) << "another report id";
  EXPECT_FALSE(decoder.decode(small, touches)) << "length byte of 12 or less";
  EXPECT_FALSE(decoder.decode(cut, touches)) << "cut inside the first contact";
  EXPECT_TRUE(decoder.decode(secondCut, touches)) << "the second contact, cut short, is left out";
  // The decoder and the list are shared by all four calls. Had a refused report set the down flag
  // of contact 0, this down would be swallowed as a repeat; had it added a touch, the text would
  // be longer.
  EXPECT_EQ(describe(touches), "down 0,0 7x9 #0;");
}

struct AvagoRecord {
  uint8_t id;
  uint16_t x, y, area;
};
// By default the count byte tells the truth; a value of zero or more in announced replaces it, so
// that a report can claim records it does not hold.
std::vector<uint8_t> avago(const std::vector<AvagoRecord>& records, int announced = -1) {
  // Six header bytes, with the report id at 1 and the count at 5, then nine per record: id, x, y,
  // two bytes left zero here, and the area.
  std::vector<uint8_t> report(6 + 9 * records.size(), 0);
  report[1] = 0xAA;
  report[5] = static_cast<uint8_t>(announced < 0 ? records.size() : static_cast<size_t>(announced));
  for (size_t k = 0; k < records.size(); ++k) {
    const size_t at = 6 + 9 * k;
    report[at] = records[k].id;
    put16(report, at + 1, records[k].x);
    put16(report, at + 3, records[k].y);
    put16(report, at + 7, records[k].area);
  }
  return report;
}

// The ids in the texts are slots, not the device's own. Finger 9 gets slot 0 and finger 5 slot 1;
// fingers 1 and 2 then take 2 and 3, and finger 3 has to wait for the next report, when slot 0 is
// free. A finger is lifted by its absence from a report, and its up repeats the last position and
// size. The final lifts go by device id 1, 2, 3, 5, which are slots 2, 3, 0, 1.
TEST(AvagoHid, SlotsAreGivenInArrivalOrderAndFreedOnLift) {
  AvagoHidDecoder decoder;
  struct Step {
    std::vector<uint8_t> report;
    const char* expected;
    const char* why;
  };
  const std::vector<Step> steps = {
      {avago({{9, 10, 20, 16}}), "down 10,20 4x4 #0;", "size is the square root of the area"},
      {avago({{9, 11, 20, 17}, {0x85, 5, 5, 0}}), "move 11,20 4x4 #0;down 5,5 0x0 #1;",
       "the id's low seven bits (0x85 is 5)"},
      {avago({{5, 6, 5, 0}, {1, 1, 1, 1}, {2, 2, 2, 4}, {3, 3, 3, 9}}),
       "move 6,5 0x0 #1;down 1,1 1x1 #2;down 2,2 2x2 #3;up 11,20 4x4 #0;",
       "slot 0 is freed only after the report: the fourth new finger finds none"},
      {avago({{5, 6, 5, 0}, {1, 1, 1, 1}, {2, 2, 2, 4}, {3, 3, 3, 9}, {4, 4, 4, 16}}),
       "move 6,5 0x0 #1;move 1,1 1x1 #2;move 2,2 2x2 #3;down 3,3 3x3 #0;", "a fifth finger is ignored"},
      {avago({}), "up 1,1 1x1 #2;up 2,2 2x2 #3;up 3,3 3x3 #0;up 6,5 0x0 #1;", "everyone lifts, in id order"},
  };
  for (const Step& step : steps) {
    std::vector<HidTouch> touches;
    EXPECT_TRUE(decoder.decode(step.report, touches)) << step.why;
    EXPECT_EQ(describe(touches), step.expected) << step.why;
  }
}

TEST(AvagoHid, TheRecordCountIsHeldToWhatTheReportHolds) {
  AvagoHidDecoder decoder;
  std::vector<HidTouch> touches;
  auto report = avago({{1, 1, 1, 1}}, 200);
  // The report is now 19 bytes long: (19 - 6) / 9 leaves one whole record, whatever the count of
  // 200 says.
  report.resize(report.size() + 4);  // part of a second record
  EXPECT_TRUE(decoder.decode(report, touches));
  EXPECT_EQ(describe(touches), "down 1,1 1x1 #0;");
  // The id byte is right, so only the length can refuse this one: the count would be at index 5,
  // just past the end.
  std::vector<uint8_t> header{0, 0xAA, 0, 0, 0};
  EXPECT_FALSE(decoder.decode(header, touches)) << "shorter than the header";
}

}  // namespace
}  // namespace quarix
