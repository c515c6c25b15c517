// The frame loop: draw every visible layer, pump the window, advance every
// layer on its own clock, age the caches, and switch the collector on once
// its start-up delay has passed. Pacing comes from the layers' frame clocks.
#include <atomic>

#include "support/clock.h"
#include "support/service_registry.h"
#include "window/frame_presenter.h"
#include "window/main_loop_host.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

constexpr uint32_t kFailedPresentSleepMs = 1000;
constexpr uint32_t kHiddenSleepMs = 100;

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

  pumpMessages();
  host.updateAudio();

  const int32_t frameRate = isForeground() ? host.targetFps() : host.backgroundFps();
  for (MainLoopHost::LayerHandle layer : layers) {
    host.makeRunning(layer);
    if (!host.isLive(layer)) continue;
    host.advance(layer, frameRate);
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
