/*
 * Runs the start script in one of two ways, chosen by the renderer option. Without a window the
 * load itself is the run. With one, the main layer is loaded, joined to the root layers and
 * started, a second thread may load extra layers, and the window manager's loop then holds the
 * calling thread. Both ways stop the asset cache threads at the end, and a script that fails to
 * load ends the process from whichever thread loaded it.
 */
#include "host/application.h"

#include <cstdlib>
#include <mutex>
#include <strings.h>

#include "assets/file_cache.h"
#include "host/compile_lock.h"
#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "host/root_layers.h"
#include "objects/messaging/messaging.h"
#include "objects/system/system_record.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/text_encoding.h"
#include "support/thread_slots.h"
#include "support/threads.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

bool isWindowless(const std::string& renderer) {
  return strcasecmp(renderer.c_str(), "null") == 0 || strcasecmp(renderer.c_str(), "none") == 0;
}

int32_t targetFps() {
  const auto* system = static_cast<const SystemRecord*>(quarixContext().systemRecord);
  return system != nullptr ? system->targetFps : 60;
}

void enableMessageDelivery(Layer& layer) {
  auto* record = static_cast<ServiceManagerRecord*>(layer.serviceManagerRecord());
  if (record == nullptr) return;
  // The copied shared_ptr keeps the manager alive through the call, even if the record lets go of
  // it.
  std::shared_ptr<QuarixRuntime::ServiceManager> manager = record->manager;
  if (manager) manager->enableIpcDispatch();
}

void startLayer(Layer& layer) {
  layer.setFrameRate(targetFps());
  layer.resume();
  layer.postLoad(nullptr);
}

// The extra start layers load on their own thread, windowless, beside the
// windowed main layer; each joins the main loop once it has started.
void extraLayersThread(void*) {
  initThreadSlots();
  QuarixContext& context = quarixContext();
  for (size_t i = 0; i < context.extraScriptPaths.size(); ++i) {
    const std::u16string path = context.extraScriptPaths[i];
    Layer* layer = nullptr;
    {
      // The main loop may be running scripts by now, so the lock covers everything from the load
      // to postLoad.
      std::lock_guard<std::recursive_mutex> hold(compileLock());
      layer = loadLayer(path, false);
      if (layer == nullptr) std::exit(255);
      layer->setName(wideStringToUtf8(baseName(path)));
      layer->setFrameRate(targetFps());
      enableMessageDelivery(*layer);
      layer->resume();
      layer->postLoad(nullptr);
    }
    // Joined last, so the main loop does not meet a layer that is still starting.
    appendRootLayer(layer);
  }
  freeThreadSlots();
}

void runWithoutWindow(QuarixContext& context) {
  // Without a window the program runs inside the load; no main loop follows.
  Layer* layer = loadLayer(context.scriptPath, false);
  if (layer == nullptr) std::exit(255);
  layer->setName(wideStringToUtf8(baseName(context.scriptPath)));
  appendRootLayer(layer);
  stopAssetCacheThreads();
}

}  // namespace

void runApplication() {
  QuarixContext& context = quarixContext();
  if (isWindowless(context.rendererOption)) {
    runWithoutWindow(context);
    return;
  }
  Layer* layer = loadLayer(context.scriptPath, true);
  // 255 is what an exit status of -1 becomes in its low eight bits.
  if (layer == nullptr) std::exit(255);
  layer->setName(wideStringToUtf8(baseName(context.scriptPath)));
  appendRootLayer(layer);
  enableMessageDelivery(*layer);
  startLayer(*layer);
  if (!context.extraScriptPaths.empty()) {
    // Switched on before the thread exists, so that thread never compiles while the flag is still
    // off. Runs without extra layers leave it off.
    activateCompileLock();
    startThread(extraLayersThread, nullptr, 0);
  }
  context.beforeMainLoop();
  if (context.windowManager != nullptr) context.windowManager->run();
  stopAssetCacheThreads();
}

}  // namespace quarix
