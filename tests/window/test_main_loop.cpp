// The main loop's steps, seen through a host that records them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/service_registry.h"
#include "window/frame_presenter.h"
#include "window/main_loop_host.h"
#include "window/null/null_window_manager.h"

namespace quarix {
namespace {

struct FakeLayer {
  std::string name;
  bool live = true;
  bool renders = true;
  // Run when the layer's update pass runs, as its scripts would.
  std::function<void()> onAdvance;
};

class RecordingHost : public MainLoopHost {
public:
  std::vector<FakeLayer> layers;
  std::vector<std::string> steps;
  int32_t gcThreshold = -1;
  bool gcDisabled = true;
  int enables = 0;
  uint32_t top = 0, bottom = 0;

  void copyRootLayers(std::vector<LayerHandle>& out) override {
    for (FakeLayer& layer : layers) out.push_back(&layer);
  }
  void makeRunning(LayerHandle) override {}
  bool isLive(LayerHandle layer) override { return static_cast<FakeLayer*>(layer)->live; }
  bool rendersEnabled(LayerHandle layer) override { return static_cast<FakeLayer*>(layer)->renders; }
  void renderTree(LayerHandle layer) override { steps.push_back("render " + static_cast<FakeLayer*>(layer)->name); }
  void postTick(LayerHandle layer) override { steps.push_back("tick " + static_cast<FakeLayer*>(layer)->name); }
  void waitForFrame(LayerHandle layer) override { steps.push_back("wait " + static_cast<FakeLayer*>(layer)->name); }
  void advance(LayerHandle layer, int32_t rate) override {
    auto* fake = static_cast<FakeLayer*>(layer);
    steps.push_back("advance " + fake->name + " " + std::to_string(rate));
    if (fake->onAdvance) fake->onAdvance();
  }
  int32_t targetFps() override { return 60; }
  int32_t backgroundFps() override { return 10; }
  void backgroundColors(uint32_t& t, uint32_t& b) override {
    t = top;
    b = bottom;
  }
  void updateAudio() override { steps.push_back("audio"); }
  void ageCaches() override { steps.push_back("caches"); }
  int32_t enableGcInFrames() override { return gcThreshold; }
  void setEnableGcInFrames(int32_t value) override { gcThreshold = value; }
  bool collectorDisabled() override { return gcDisabled; }
  void enableCollector() override {
    gcDisabled = false;
    ++enables;
  }
  void endTurn() override { steps.push_back("end"); }
};

class RecordingPresenter : public FramePresenter {
public:
  std::vector<std::string>* steps = nullptr;
  int32_t presentAndShow() override { return 0; }
  int32_t beginFrame() override {
    steps->push_back("begin");
    return 0;
  }
  int32_t endFrame() override {
    steps->push_back("endframe");
    return 0;
  }
  void drawBackgroundQuad(uint32_t top, uint32_t bottom) override {
    steps->push_back("quad " + std::to_string(top) + " " + std::to_string(bottom));
  }
  void resize(int32_t, int32_t) override {}
  void setClearColor(uint32_t) override {}
};

class MainLoopTest : public testing::Test {
protected:
  void SetUp() override {
    presenter.steps = &host.steps;
    services().install<MainLoopHost>(&host);
    services().install<FramePresenter>(&presenter);
  }
  void TearDown() override {
    services().install<MainLoopHost>(nullptr);
    services().install<FramePresenter>(nullptr);
  }
  RecordingHost host;
  RecordingPresenter presenter;
  NullWindowManager window{0, 0, 800, 600, 16001};
};

// The pump is seen through the work it drains: input handed to the window
// thread (a TUIO frame, say) while the loop drew or waited must reach the
// layers before their events are dispatched in the same turn, not after
// the next frame's wait.
TEST_F(MainLoopTest, OneTurnRunsEveryStepInOrder) {
  host.layers = {{"main"}, {"paused", false}, {"quiet", true, false}};
  host.top = 0xFF0000FF;
  window.state = kStateNormal;
  window.tasks.post([this] { host.steps.push_back("pump"); });
  runMainLoopTurns(window, 1);
  const std::vector<std::string> expected = {
      "begin", "quad 4278190335 0", "render main", "tick main", "endframe", "wait main", "wait quiet", "pump",
      "audio", "advance main 10", "advance quiet 10", "caches", "end",
  };
  EXPECT_EQ(host.steps, expected);
}

TEST_F(MainLoopTest, HiddenWindowDrawsNothingButLayersRun) {
  host.layers = {{"main"}};
  window.state = kStateMinimized;
  window.tasks.post([this] { host.steps.push_back("pump"); });
  runMainLoopTurns(window, 1);
  const std::vector<std::string> expected = {"wait main", "pump", "audio", "advance main 10", "caches", "end"};
  EXPECT_EQ(host.steps, expected);
}

// A layer a script makes live during the update passes still runs in this
// turn, as it did when each layer waited just before its own pass; one
// made inactive after its wait is the host's to skip.
TEST_F(MainLoopTest, ALayerMadeLiveDuringTheTurnWaitsAtItsOwnPass) {
  host.layers = {{"main"}, {"late", false}};
  host.layers[0].onAdvance = [this] { host.layers[1].live = true; };
  window.state = kStateMinimized;
  runMainLoopTurns(window, 1);
  const std::vector<std::string> expected = {
      "wait main", "audio", "advance main 10", "wait late", "advance late 10", "caches", "end",
  };
  EXPECT_EQ(host.steps, expected);
}

TEST_F(MainLoopTest, NoQuadWithoutBackgroundColours) {
  window.state = kStateMaximized;
  runMainLoopTurns(window, 1);
  EXPECT_EQ(host.steps.front(), "begin");
  EXPECT_EQ(host.steps[1], "endframe");
}

TEST_F(MainLoopTest, TurnCounterCountsOncePerTurn) {
  window.state = kStateNormal;
  const int32_t before = WindowManager::turnCount();
  runMainLoopTurns(window, 3);
  EXPECT_EQ(WindowManager::turnCount() - before, 3);
}

TEST_F(MainLoopTest, CloseRequestEndsTheLoopAfterTheTurn) {
  window.state = kStateNormal;
  host.layers = {{"main"}};
  window.onClose();
  EXPECT_EQ(window.run(), 0);
  EXPECT_TRUE(host.steps.empty()) << "a quit before the first turn runs no turn";
}

}  // namespace
}  // namespace quarix
