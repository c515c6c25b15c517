// Each physical mouse on its own: the first report registers a device,
// motion is summed and told once per turn, buttons and wheel at once with
// the device's bit, a ninth device is ignored, and the raw button bits are
// shared by every mouse.
#include <gtest/gtest.h>

#include <string>

#include "window/null/null_window_manager.h"
#include "window/raw_mouse_table.h"

namespace quarix {
namespace {

// A window that writes every raw mouse callback into a text log stands in for the real one, and
// the tests compare that log with an exact string. Reports go into a RawMouseTable, which calls
// the window at once for buttons and the wheel but holds motion back until flushMoves. A device's
// first report registers it without moving it, so most tests send an empty motion first. Log
// entries end in a semicolon and hold the event, the position, the bits in hex and the extra
// value.
class RawWindow : public NullWindowManager {
public:
  RawWindow() : NullWindowManager(0, 0, 640, 480, 0) {}
  int32_t onRawMouseDown(int32_t px, int32_t py, int32_t b, int32_t extra) override {
    return note("down", px, py, b, extra);
  }
  int32_t onRawMouseUp(int32_t px, int32_t py, int32_t b, int32_t extra) override {
    return note("up", px, py, b, extra);
  }
  int32_t onRawMouseMove(int32_t px, int32_t py, int32_t b, int32_t extra) override {
    return note("move", px, py, b, extra);
  }
  int32_t onRawMouseWheel(int32_t px, int32_t py, int32_t b, int32_t extra, int32_t delta) override {
    return note("wheel", px, py, b, extra, " " + std::to_string(delta));
  }
  std::string log;

private:
  // The bits are printed in hex so that the device bit and the button bits can be read apart:
  // 10001 is the first device with the left button down.
  int32_t note(const char* what, int32_t px, int32_t py, int32_t b, int32_t extra, const std::string& more = "") {
    char word[16];
    snprintf(word, sizeof(word), "%x", static_cast<unsigned>(b));
    log += std::string(what) + " " + std::to_string(px) + "," + std::to_string(py) + " " + word + " " +
           std::to_string(extra) + more + ";";
    return 0;
  }
};

// The axes field keeps its default, with which both x and y are applied.
RawMouseReport motion(uint64_t device, int32_t dx, int32_t dy) {
  RawMouseReport report;
  report.device = device;
  report.x = dx;
  report.y = dy;
  return report;
}

RawMouseReport button(uint64_t device, uint32_t pressed, uint32_t released) {
  RawMouseReport report;
  report.device = device;
  report.pressed = pressed;
  report.released = released;
  return report;
}

TEST(RawMouseTable, TheFirstReportOnlyRegistersTheDevice) {
  RawWindow window;
  RawMouseTable mice;
  RawMouseReport first = button(7, kButtonLeft, 0);
  first.x = 50;
  first.y = 60;
  mice.report(window, first);
  mice.flushMoves(window);
  EXPECT_EQ(window.log, "down 0,0 10001 0;") << "its motion is not applied, so nothing moved either";
  // The result is 3,4 and not 53,64, which shows that the 50,60 of the first report was dropped
  // rather than kept for later.
  mice.report(window, motion(7, 3, 4));
  mice.flushMoves(window);
  EXPECT_EQ(window.log, "down 0,0 10001 0;move 3,4 10001 0;");
}

TEST(RawMouseTable, RelativeMotionIsSummedAndToldOncePerTurn) {
  RawWindow window;
  RawMouseTable mice;
  // Registers the device, so that all three motions below count: 3 times 5 gives 15.
  mice.report(window, motion(1, 0, 0));
  for (int i = 0; i < 3; ++i) mice.report(window, motion(1, 5, 0));
  mice.flushMoves(window);
  mice.flushMoves(window);
  EXPECT_EQ(window.log, "move 15,0 10000 0;") << "a turn without motion tells nothing";
}

TEST(RawMouseTable, AbsoluteReportsSetThePositionOnTheAxesTheyCarry) {
  RawWindow window;
  RawMouseTable mice;
  RawMouseReport report = motion(2, 0, 0);
  report.absolute = true;
  mice.report(window, report);
  report.x = 1000;
  report.y = 2000;
  mice.report(window, report);
  report.x = 1200;
  // Bit 0 stands for x, so this report carries only the new x. Both positions fall in one turn and
  // come out as a single move to the last one.
  report.axes = 1;
  mice.report(window, report);
  mice.flushMoves(window);
  EXPECT_EQ(window.log, "move 1200,2000 10000 0;");
}

TEST(RawMouseTable, EachDeviceHasItsBitAndANinthIsIgnored) {
  RawWindow window;
  RawMouseTable mice;
  for (uint64_t device = 100; device < 108; ++device) EXPECT_TRUE(mice.report(window, motion(device, 0, 0)));
  EXPECT_FALSE(mice.report(window, button(108, kButtonLeft, 0)));
  EXPECT_EQ(window.log, "") << "the ninth mouse produces no events at all";
  // The refused press must not leak into the button state that all mice share.
  EXPECT_EQ(window.rawButtonState, 0u);
  // The eighth device was registered by the loop, and a release is told even though no press came
  // before it.
  mice.report(window, button(107, 0, kButtonLeft));
  EXPECT_EQ(window.log, "up 0,0 800000 0;") << "the eighth device's bit is 0x10000 << 7";
  EXPECT_EQ(mice.count(), 8u);
}

TEST(RawMouseTable, ButtonBitsAreSharedByEveryMouse) {
  RawWindow window;
  RawMouseTable mice;
  mice.report(window, motion(1, 0, 0));
  mice.report(window, motion(2, 0, 0));
  mice.report(window, button(1, kButtonLeft, 0));
  mice.report(window, button(2, kButtonLeft, 0));
  mice.report(window, button(1, 0, kButtonLeft));
  // The left bit is already clear by now, yet this release is still told, with the second device's
  // bit.
  mice.report(window, button(2, 0, kButtonLeft));
  EXPECT_EQ(window.log, "down 0,0 10001 0;down 0,0 20001 0;up 0,0 10000 0;up 0,0 20000 0;")
      << "the second press still reports a down; the first release clears the bit for both";
}

TEST(RawMouseTable, TransitionsInOrderThenTheWheelWithTheWindowsOtherBits) {
  RawWindow window;
  // Of these three only shift may show up in the raw events. It is the 8 in 10009; the 4 for the
  // right button appears only after the raw right press.
  window.buttonState = kButtonRight | kModifierShift | kLockCaps;
  RawMouseTable mice;
  mice.report(window, motion(1, 0, 0));
  // One report carries three transitions, and the order of the log comes from the table, not from
  // the order of the bits here. The wheel follows with its sign turned, 120 becoming -120.
  RawMouseReport report = button(1, kButtonRight | kButtonLeft, kButtonMiddle);
  report.wheel = 120;
  report.extra = 9;
  mice.report(window, report);
  EXPECT_EQ(window.log,
            "down 0,0 10009 9;up 0,0 10009 9;down 0,0 1000d 9;wheel 0,0 1000d 9 -120;")
      << "left down, middle up, right down; the pointer's own button bits and the lock bits are left out";
}

}  // namespace
}  // namespace quarix
