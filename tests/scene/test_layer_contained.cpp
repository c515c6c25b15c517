// A "layer" object's flags reach its contained layer: "visible" its
// rendering, "active" its input, "play" and "stop" its frame clock; "play"
// before the load starts the layer as it loads; the contained layer joins
// the root layers under the record's name.
#include <gtest/gtest.h>

#include <string>

#include "common/temp_dir.h"
#include "host/frame_pump.h"
#include "scene/visobj_records.h"

namespace quarix {
namespace {

class LayerContained : public ::testing::Test {
protected:
  void SetUp() override {
    test::writeFile(programDir.file("inner.q"), "INSTANCE visobj_2d dot\nEND\n");
    const std::string source = "INSTANCE layer holder\nEND\nholder.play()\nholder.filename = \"" +
                               programDir.file("inner.q") + "\"\n";
    ASSERT_TRUE(pump.load(source)) << pump.printed();
    holder = reinterpret_cast<LayerRecord*>(const_cast<ScriptObject*>(pump.object("holder")));
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->containedLayer, nullptr) << pump.printed();
    contained = static_cast<Layer*>(holder->containedLayer);
  }

  void run(const std::string& text) { ASSERT_EQ(pump.layer().eval(text), 0) << pump.printed(); }

  test::TempDir programDir;
  test::FramePump pump;
  LayerRecord* holder = nullptr;
  Layer* contained = nullptr;
};

TEST_F(LayerContained, JoinsTheRootLayersNamedAfterItsRecordAndPlayingAtOnce) {
  bool listed = false;
  for (Layer* layer : rootLayersSnapshot()) listed = listed || layer == contained;
  EXPECT_TRUE(listed);
  EXPECT_EQ(contained->name(), "holder");
  EXPECT_FALSE(contained->isPaused()) << "play before the load resumes the new layer";
  EXPECT_TRUE(contained->active);
  EXPECT_TRUE(contained->renderEnabled);
}

TEST_F(LayerContained, TheRecordsFlagsAndClockCommandsReachTheContainedLayer) {
  run("holder.visible = 0\n");
  EXPECT_FALSE(contained->renderEnabled);
  EXPECT_FALSE(contained->isPaused()) << "hidden, it keeps running its frames";
  run("holder.active = 0\n");
  EXPECT_FALSE(contained->active);
  run("holder.stop()\n");
  EXPECT_TRUE(contained->isPaused());
  EXPECT_EQ(holder->state, 2);
  run("holder.visible = 1\nholder.active = 1\nholder.play()\n");
  EXPECT_TRUE(contained->renderEnabled);
  EXPECT_TRUE(contained->active);
  EXPECT_FALSE(contained->isPaused());
}

}  // namespace
}  // namespace quarix
