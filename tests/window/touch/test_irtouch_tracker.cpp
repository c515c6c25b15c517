// IRTouch frames into contacts: continuing within reach of the prediction,
// lost and new beyond it, one rectangle per contact, centres throughout,
// and the ids starting again after an empty frame.
#include <gtest/gtest.h>

#include <string>

#include "window/touch/irtouch_tracker.h"

namespace quarix {
namespace {

std::string run(IrTouchTracker& tracker, std::vector<IrTouchRectangle> rectangles) {
  static constexpr const char* kNames[] = {"new", "moved", "lost"};
  std::string text;
  for (const IrTouchContact& c : tracker.frame(rectangles)) {
    text += std::string(kNames[static_cast<int>(c.change)]) + " #" + std::to_string(c.id) + " " +
            std::to_string(c.x) + "," + std::to_string(c.y) + ";";
  }
  return text;
}

// A 10 by 10 rectangle centred on (x, y).
IrTouchRectangle at(int x, int y) {
  return {static_cast<int16_t>(x - 5), static_cast<int16_t>(y - 5), static_cast<int16_t>(x + 5),
          static_cast<int16_t>(y + 5)};
}

TEST(IrTouchTracker, ContactsFollowTheirPredictionWithinReach) {
  IrTouchTracker tracker;
  EXPECT_EQ(run(tracker, {at(100, 100)}), "new #0 100,100;") << "positions are centres";
  EXPECT_EQ(run(tracker, {at(200, 100)}), "moved #0 200,100;") << "100 from the prediction continues";
  EXPECT_EQ(run(tracker, {at(300, 100)}), "moved #0 300,100;") << "the prediction is 300: on the spot";
  EXPECT_EQ(run(tracker, {at(605, 100)}), "lost #0 300,100;new #1 605,100;") << "205 from the prediction (400)";
  EXPECT_EQ(run(tracker, {}), "lost #1 605,100;");
  EXPECT_EQ(run(tracker, {at(10, 10)}), "new #0 10,10;") << "an empty frame starts the ids again";
}

TEST(IrTouchTracker, TwoContactsNeverShareOneRectangle) {
  IrTouchTracker tracker;
  run(tracker, {at(100, 100), at(150, 100)});
  // Both contacts' predictions are near the one rectangle left: the first
  // contact takes it and the second is lost, not matched to it as well.
  EXPECT_EQ(run(tracker, {at(120, 100)}), "lost #1 150,100;moved #0 120,100;");
}

TEST(IrTouchTracker, AtMostTwoRectanglesAFrame) {
  IrTouchTracker tracker;
  EXPECT_EQ(run(tracker, {at(0, 0), at(500, 0), at(900, 0)}), "new #0 0,0;new #1 500,0;");
}

}  // namespace
}  // namespace quarix
