// The double-click and dwell detectors, driven by an explicit clock.
#include <gtest/gtest.h>

#include "window/pointer_gestures.h"

namespace quarix {
namespace {

// Hand-picked clock values drive two pointer detectors, so no test waits in real time. Each click
// row gets a fresh DoubleClickDetector and feeds its presses in order, because a press is judged
// against the ones before it. The dwell test is a single sequence on one detector, so its steps
// cannot be reordered.
struct Press {
  uint32_t button;
  int32_t x, y;
  uint32_t timeMs;
  bool doubled;
};

struct ClickCase {
  const char* why;
  std::vector<Press> presses;
};

TEST(DoubleClickDetector, PairsPressesWithinTimeAndDistance) {
  // Distance is judged per axis: 14,6 lies 4 away from 10,10 on both axes and still pairs, while
  // 15 is 5 away. The wrapping row's presses are 0x110, or 272 ms, apart in unsigned arithmetic.
  const ClickCase cases[] = {
      {"two quick presses in place", {{1, 10, 10, 0, false}, {1, 10, 10, 200, true}}},
      {"the limit itself still pairs", {{1, 10, 10, 0, false}, {1, 14, 6, 500, true}}},
      {"too slow", {{1, 10, 10, 0, false}, {1, 10, 10, 501, false}}},
      {"too far", {{1, 10, 10, 0, false}, {1, 15, 10, 100, false}}},
      {"another button", {{1, 10, 10, 0, false}, {3, 10, 10, 100, false}}},
      {"a third press starts a new pair",
       {{1, 10, 10, 0, false}, {1, 10, 10, 100, true}, {1, 10, 10, 200, false}, {1, 10, 10, 300, true}}},
      {"a slow press pairs with the next one", {{1, 0, 0, 0, false}, {1, 0, 0, 900, false}, {1, 0, 0, 1000, true}}},
      {"the clock wrapping around", {{1, 0, 0, 0xFFFFFF00u, false}, {1, 0, 0, 0x10u, true}}},
  };
  for (const ClickCase& row : cases) {
    DoubleClickDetector detector;
    for (const Press& press : row.presses) {
      EXPECT_EQ(detector.press(press.button, press.x, press.y, press.timeMs), press.doubled) << row.why;
    }
  }
}

TEST(DwellDetector, FiresOnceAfterRest) {
  DwellDetector dwell;
  EXPECT_FALSE(dwell.poll(1000)) << "nothing before the pointer moved";
  dwell.move(50, 50, 0);
  EXPECT_FALSE(dwell.poll(399));
  dwell.move(53, 47, 300);  // within 4 pixels: the wait goes on
  EXPECT_TRUE(dwell.poll(400));
  EXPECT_FALSE(dwell.poll(2000)) << "once per rest";
  dwell.move(60, 50, 2000);
  EXPECT_FALSE(dwell.poll(2300));
  dwell.move(70, 50, 2300);  // moved on: the wait starts again
  // This is 300 ms after the restart at 2300; counted from 2000 it would be 600 ms and fire.
  EXPECT_FALSE(dwell.poll(2600));
  EXPECT_TRUE(dwell.poll(2700));
  dwell.move(0, 0, 3000);
  dwell.cancel();
  EXPECT_FALSE(dwell.poll(5000)) << "the pointer left the window";
}

}  // namespace
}  // namespace quarix
