// The frame loop: draw every visible layer, wait for every layer's frame,
// pump the window, run every layer's update pass, age the caches, and switch
// the collector on once its start-up delay has passed. Pacing comes from the
// layers' frame clocks.
//
// The pump comes after the waits, not before them: input that arrived while
// the loop drew or waited reaches the scripts in this turn's dispatch rather
// than after the next frame's wait, which would hold it back by up to a
// whole frame more.
#include <atomic>

#include "platform/toolkit_loop.h"
#include "support/clock.h"
#include "support/service_registry.h"
#include "window/frame_presenter.h"
#include "window/main_loop_host.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

constexpr uint32_t kFailedPresentSleepMs = 1000;
constexpr uint32_t kHiddenSleepMs = 100;
// What the desktop toolkit's loop (web pages) may take of each turn.
constexpr int32_t kToolkitBudgetMs = 4;

std::atomic<int32_t> turnCounter{0};
// The collector's start-up switch happens once: a negative delay counts as
// reached at the first turn, after which a script may keep the collector off.
std::atomic<bool> startupCollectorStepDone{false};

bool isShown(int32_t state) { return state == kStateNormal || state == kStateMaximized; }

void collectorStep(MainLoopHost& host, int32_t turn) {
  const int32_t threshold = host.enableGcInFrames();
  if (startupCollectorStepDone.load() && threshold < 0) return;
  if (turn < threshold) return;
  if (host.collectorDisabled()) host.enableCollector();
  host.setEnableGcInFrames(-1);
  startupCollectorStepDone.store(true);
}

}  // namespace

int32_t WindowManager::turnCount() { return turnCounter.load(); }

void WindowManager::runTurn(MainLoopHost& host, FramePresenter* presenter) {
  host.beginTurn();
  std::vector<MainLoopHost::LayerHandle> layers;
  host.copyRootLayers(layers);

  if (isShown(state)) {
    if (presenter != nullptr) presenter->beginFrame();
    uint32_t top = 0, bottom = 0;
    host.backgroundColors(top, bottom);
    if (presenter != nullptr && (top != 0 || bottom != 0)) presenter->drawBackgroundQuad(top, bottom);
    for (MainLoopHost::LayerHandle layer : layers) {
      host.makeRunning(layer);
      if (!host.isLive(layer) || !host.rendersEnabled(layer)) continue;
      host.renderTree(layer);
      host.postTick(layer);
    }
    if (presenter != nullptr && presenter->endFrame() != 0) sleepMilliseconds(kFailedPresentSleepMs);
  }

  // Which layers had their frame waited for in this turn: a layer a script
  // makes live later in the turn waits for its own frame at its update pass.
  std::vector<bool> waited(layers.size(), false);
  for (size_t i = 0; i < layers.size(); ++i) {
    host.makeRunning(layers[i]);
    if (!host.isLive(layers[i])) continue;
    host.waitForFrame(layers[i]);
    waited[i] = true;
  }

  pumpMessages();
  platform::pumpToolkit(kToolkitBudgetMs);
  host.updateAudio();

  const int32_t frameRate = isForeground() ? host.targetFps() : host.backgroundFps();
  for (size_t i = 0; i < layers.size(); ++i) {
    host.makeRunning(layers[i]);
    if (!waited[i]) {
      if (!host.isLive(layers[i])) continue;
      host.waitForFrame(layers[i]);
    }
    host.advance(layers[i], frameRate);
  }

  if (!isShown(state)) sleepMilliseconds(kHiddenSleepMs);
  host.ageCaches();
  collectorStep(host, ++turnCounter);
  host.endTurn();
}

int32_t WindowManager::run() {
  auto* host = services().find<MainLoopHost>();
  auto* presenter = services().find<FramePresenter>();
  if (presenter != nullptr) {
    presenter->presentAndShow();
  } else {
    showWindow();
  }
  if (quitRequested) return 0;
  if (host == nullptr) return -1;
  while (!quitRequested) runTurn(*host, services().find<FramePresenter>());
  return 0;
}

int32_t runMainLoopTurns(WindowManager& manager, int32_t turns) {
  auto* host = services().find<MainLoopHost>();
  if (host == nullptr) return -1;
  for (int32_t i = 0; i < turns && !manager.quitRequested; ++i) manager.runTurn(*host, services().find<FramePresenter>());
  return 0;
}

}  // namespace quarix
