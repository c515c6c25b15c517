// What the window reads of the input extension's events and devices: raw
// pointer events as reports of their source device, and the touch
// source's name from the makers of the touch screens.
#include <gtest/gtest.h>

#include <vector>

#include "window/window_manager.h"
#include "window/x11/xi2_input.h"

namespace quarix {
namespace {

// Input extension events are built by hand, so no X server is needed. Each row of the raw event
// table is turned into an XIRawEvent, passed to rawMouseReportFromEvent and compared field by
// field with the expected report. A row also says whether the event should yield a report at all;
// if not, the comparison is skipped. The last test is separate and checks how the touch source's
// name is picked from a list of USB ids.
struct RawEventCase {
  const char* reason;
  int type;
  int detail;
  std::vector<int> axes;  // the valuators present, in order
  // Packed: one value for each axis present, not one for each axis number. With axes {1} and
  // values {7}, the 7 belongs to the second axis.
  std::vector<double> values;
  bool absolute;
  bool told;
  RawMouseReport expected;
};

// Bit 0 of axes marks x and bit 1 marks y, so 3 means both. The absolute flag is not set here; the
// test takes it from the row.
RawMouseReport expect(int32_t px, int32_t py, uint8_t axes, uint32_t pressed, uint32_t released, int32_t wheel) {
  RawMouseReport report;
  report.device = 12;
  report.x = px;
  report.y = py;
  report.axes = axes;
  report.pressed = pressed;
  report.released = released;
  report.wheel = wheel;
  return report;
}

// In the row past int32, 1e12 does not fit, so the x bit is left out and axes is 2. Its value must
// still be stepped over, or y would not get the 4.
const RawEventCase kRawEvents[] = {
    {"motion on both axes", XI_RawMotion, 0, {0, 1}, {5, -3}, false, true, expect(5, -3, 3, 0, 0, 0)},
    {"fractions are cut toward zero", XI_RawMotion, 0, {0, 1}, {2.9, -2.9}, false, true, expect(2, -2, 3, 0, 0, 0)},
    {"only the second axis moved", XI_RawMotion, 0, {1}, {7}, false, true, expect(0, 7, 2, 0, 0, 0)},
    {"axes beyond the second are skipped", XI_RawMotion, 0, {0, 2, 3}, {1, 8, 9}, false, true,
     expect(1, 0, 1, 0, 0, 0)},
    {"a value past int32 leaves its axis", XI_RawMotion, 0, {0, 1}, {1e12, 4}, true, true, expect(0, 4, 2, 0, 0, 0)},
    {"left press", XI_RawButtonPress, 1, {}, {}, false, true, expect(0, 0, 0, kButtonLeft, 0, 0)},
    {"middle release", XI_RawButtonRelease, 2, {}, {}, false, true, expect(0, 0, 0, 0, kButtonMiddle, 0)},
    {"right press", XI_RawButtonPress, 3, {}, {}, false, true, expect(0, 0, 0, kButtonRight, 0, 0)},
    {"wheel away from the user", XI_RawButtonPress, 4, {}, {}, false, true, expect(0, 0, 0, 0, 0, 120)},
    {"wheel toward the user", XI_RawButtonPress, 5, {}, {}, false, true, expect(0, 0, 0, 0, 0, -120)},
    {"a wheel button's release says nothing", XI_RawButtonRelease, 4, {}, {}, false, false,
     expect(0, 0, 0, 0, 0, 0)},
    {"horizontal wheel buttons are not raw mouse input", XI_RawButtonPress, 6, {}, {}, false, false,
     expect(0, 0, 0, 0, 0, 0)},
    {"a key event is no pointer report", XI_RawKeyPress, 38, {}, {}, false, false, expect(0, 0, 0, 0, 0, 0)},
};

TEST(Xi2Input, RawEventsBecomeReportsOfTheirSourceDevice) {
  for (const RawEventCase& row : kRawEvents) {
    // Must start all zero, because XISetMask only adds bits. XIMaskLen(8) gives 2 bytes, enough
    // for axes 0 to 8.
    unsigned char mask[XIMaskLen(8)] = {};
    for (int axis : row.axes) XISetMask(mask, axis);
    // A copy, because the event wants a pointer to non-const doubles and the table is const.
    std::vector<double> values = row.values;
    XIRawEvent event{};
    event.evtype = row.type;
    event.detail = row.detail;
    // Device and source differ on purpose, so that a report taking the wrong one is caught.
    event.deviceid = 2;
    event.sourceid = 12;
    event.valuators.mask_len = sizeof(mask);
    event.valuators.mask = mask;
    event.raw_values = values.empty() ? nullptr : values.data();
    RawMouseReport report;
    EXPECT_EQ(rawMouseReportFromEvent(event, row.absolute, report), row.told) << row.reason;
    // The expected report of such a row is only filler.
    if (!row.told) continue;
    EXPECT_EQ(report.device, 12u) << row.reason << ": the physical device, not the master pointer";
    EXPECT_EQ(report.absolute, row.absolute) << row.reason;
    EXPECT_EQ(report.x, row.expected.x) << row.reason;
    EXPECT_EQ(report.y, row.expected.y) << row.reason;
    EXPECT_EQ(report.axes, row.expected.axes) << row.reason;
    EXPECT_EQ(report.pressed, row.expected.pressed) << row.reason;
    EXPECT_EQ(report.released, row.expected.released) << row.reason;
    EXPECT_EQ(report.wheel, row.expected.wheel) << row.reason;
  }
}

// The mask is null and its length 0 here. The report is still told, but axes has to be written as
// 0: a report left at its defaults moves both axes in the mouse table.
TEST(Xi2Input, MotionWithoutValuatorsMovesNothing) {
  XIRawEvent event{};
  event.evtype = XI_RawMotion;
  event.sourceid = 3;
  RawMouseReport report;
  ASSERT_TRUE(rawMouseReportFromEvent(event, false, report));
  EXPECT_EQ(report.axes, 0);
  EXPECT_EQ(report.x, 0);
}

TEST(Xi2Input, TheTouchSourceIsNamedForTheScreensMaker) {
  struct Row {
    const char* reason;
    std::vector<UsbId> screens;
    const char* name;
  };
  // The first id is the vendor and the second the product. Ids of 0 fall back to the general name,
  // as does a known vendor whose required product does not match. The last two rows list the
  // winning screen last, so taking the first match in list order would fail them.
  const Row rows[] = {
      {"no ids from the driver", {{0, 0}}, "_touch_windows_7"},
      {"N-trig by vendor", {{0x1B96, 0x0001}}, "_touch_ntrig_windows_7"},
      {"Quanta needs its product too", {{0x0408, 0x3000}}, "_touch_windows_7"},
      {"Quanta", {{0x0408, 0x3001}}, "_touch_quanta_windows_7"},
      {"NextWindow", {{0x1926, 0x0DC2}}, "_touch_nextwindow_windows_7"},
      {"N-trig wins over the others whatever the order", {{0x1926, 1}, {0x0408, 0x3001}, {0x1B96, 2}},
       "_touch_ntrig_windows_7"},
      {"Quanta before NextWindow", {{0x1926, 1}, {0x0408, 0x3001}}, "_touch_quanta_windows_7"},
  };
  for (const Row& row : rows) EXPECT_EQ(systemTouchName(row.screens), row.name) << row.reason;
}

}  // namespace
}  // namespace quarix
