// The collector's start-up delay: enabled once when the turn count reaches
// TUNING's "enable_gc_in_frames", never again behind a script's back.
// Own executable: the turn counter and the start-up step are process-wide.
#include <gtest/gtest.h>

#include "support/service_registry.h"
#include "window/main_loop_host.h"
#include "window/null/null_window_manager.h"

namespace quarix {
namespace {

class GcHost : public MainLoopHost {
public:
  int32_t threshold = 5;
  bool disabled = true;
  int enables = 0;
  void copyRootLayers(std::vector<LayerHandle>&) override {}
  void makeRunning(LayerHandle) override {}
  bool isLive(LayerHandle) override { return false; }
  bool rendersEnabled(LayerHandle) override { return false; }
  void renderTree(LayerHandle) override {}
  void postTick(LayerHandle) override {}
  void waitForFrame(LayerHandle) override {}
  void advance(LayerHandle, int32_t) override {}
  int32_t targetFps() override { return 60; }
  int32_t backgroundFps() override { return 60; }
  void backgroundColors(uint32_t& top, uint32_t& bottom) override { top = bottom = 0; }
  void updateAudio() override {}
  void ageCaches() override {}
  int32_t enableGcInFrames() override { return threshold; }
  void setEnableGcInFrames(int32_t value) override { threshold = value; }
  bool collectorDisabled() override { return disabled; }
  void enableCollector() override {
    disabled = false;
    ++enables;
  }
  void endTurn() override {}
};

TEST(CollectorStep, EnablesOnceAtTheThresholdAndNeverAgain) {
  GcHost host;
  services().install<MainLoopHost>(&host);
  NullWindowManager window(0, 0, 10, 10, 0);
  window.state = kStateNormal;
  runMainLoopTurns(window, 4);
  EXPECT_TRUE(host.disabled) << "turn 4 is before the threshold of 5";
  EXPECT_EQ(host.threshold, 5);
  runMainLoopTurns(window, 1);
  EXPECT_FALSE(host.disabled);
  EXPECT_EQ(host.threshold, -1) << "the delay reads -1 once it has passed";
  host.disabled = true;  // a script switches the collector off again
  runMainLoopTurns(window, 10);
  EXPECT_TRUE(host.disabled) << "a passed delay does not switch it on every turn";
  EXPECT_EQ(host.enables, 1);
  host.threshold = 20;  // a new delay from the script counts again
  runMainLoopTurns(window, 5);
  EXPECT_FALSE(host.disabled);
  EXPECT_EQ(host.enables, 2);
  services().install<MainLoopHost>(nullptr);
}

}  // namespace
}  // namespace quarix
