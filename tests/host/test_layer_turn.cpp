// A layer's turn in its two halves, the window's pump between them: what a
// script or the pump does to the layer between its frame wait and its
// update pass decides whether the pass runs.

#include <gtest/gtest.h>

#include "host/frame_pump.h"

namespace quarix {
namespace {

constexpr const char* kKeyFixture = "METHOD on_key_up(INT key, INT modifiers)\nPRINTLN \"up \", key\nEND\n";

TEST(LayerTurnHalves, TheUpdatePassFollowsTheStateTheLayerHasWhenItRuns) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load(kKeyFixture)) << pump.printed();
  pump.start();
  pump.turn();
  pump.printed();
  Layer& layer = pump.layer();

  // Paused between the halves (by another layer's script): no handler runs
  // and the event waits for the layer to resume.
  layer.postKeyUp(65, 0);
  EXPECT_TRUE(waitForLayerFrame(layer));
  layer.pause();
  EXPECT_FALSE(runLayerUpdate(layer, 0));
  EXPECT_EQ(pump.printed(), "");

  // Resumed between the halves: the pass runs after a paused wait, and the
  // held event is delivered.
  EXPECT_TRUE(waitForLayerFrame(layer));
  layer.resume();
  EXPECT_TRUE(runLayerUpdate(layer, 0));
  EXPECT_EQ(pump.printed(), "up 65\n");

  // Made inactive between the halves: nothing runs.
  layer.postKeyUp(66, 0);
  EXPECT_TRUE(waitForLayerFrame(layer));
  layer.active = false;
  EXPECT_FALSE(runLayerUpdate(layer, 0));
  EXPECT_FALSE(waitForLayerFrame(layer)) << "an inactive layer does not wait for a frame";
  EXPECT_EQ(pump.printed(), "");
  layer.active = true;
  pump.turn();
  EXPECT_EQ(pump.printed(), "up 66\n");
}

}  // namespace
}  // namespace quarix
