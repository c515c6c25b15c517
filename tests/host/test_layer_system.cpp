// What SYSTEM asks of the layers, through a loaded layer: a locale change
// reaches every root layer as an event, "time" is the running layer's time
// and "target_fps" sets its frame rate.

#include <string>

#include <gtest/gtest.h>

#include "host/frame_pump.h"

namespace quarix {
namespace {

TEST(LayerSystem, ALocaleChangeIsDeliveredToTheLayerOnItsNextTurn) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("METHOD on_locale_change()\nPRINTLN \"locale now \", system.locale\nEND\n"
                        "system.locale = \"German (Germany)\"\n"))
      << pump.printed();
  EXPECT_EQ(pump.printed(), "") << "posted while the program starts, delivered by the loop";
  pump.start();
  pump.turn();
  EXPECT_EQ(pump.printed(), "locale now German (Germany)\n");
  pump.turn();
  EXPECT_EQ(pump.printed(), "") << "once";
}

TEST(LayerSystem, TimeIsTheRunningLayersTime) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("UINT32 started\n"
                        "METHOD on_mouse_click(INT x, INT y, INT buttons)\n"
                        "IF x == 0\nstarted = system.time()\nELSE\nPRINTLN system.time() - started\nEND IF\nEND\n"))
      << pump.printed();
  pump.start();
  pump.turn();
  pump.layer().postMouseClick(0, 0, 0);
  pump.turn(0);
  pump.turn(250);
  pump.turn(250);
  pump.layer().postMouseClick(1, 0, 0);
  pump.turn(0);
  EXPECT_EQ(pump.printed(), "500\n");
}

TEST(LayerSystem, TargetFpsSetsTheRunningLayersFrameRate) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("system.target_fps = 30\n")) << pump.printed();
  EXPECT_EQ(pump.layer().frameClock().frameRate(), 30);
}

}  // namespace
}  // namespace quarix
