// Contained layers: programs a "layer" record loads, run by the main loop as
// root layers like the start layer. Loading and evaluating make the loaded
// layer the compiling and running one on this thread; the caller's layer is
// put back afterwards, or its own natives would act on the wrong tree.
#include "host/contained_layers.h"

#include <mutex>

#include "host/compile_lock.h"
#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "host/root_layers.h"
#include "objects/messaging/messaging.h"
#include "objects/system/system_record.h"
#include "scene/contained_layers.h"
#include "support/service_registry.h"
#include "support/thread_slots.h"

namespace quarix {
namespace {

class CurrentLayersScope {
public:
  CurrentLayersScope()
      : running_(ThreadSlotTable::get(runningLayerSlot)), compiling_(ThreadSlotTable::get(compilingLayerSlot)) {}
  ~CurrentLayersScope() {
    ThreadSlotTable::set(runningLayerSlot, running_);
    ThreadSlotTable::set(compilingLayerSlot, compiling_);
  }
  CurrentLayersScope(const CurrentLayersScope&) = delete;
  CurrentLayersScope& operator=(const CurrentLayersScope&) = delete;

private:
  void* running_;
  void* compiling_;
};

int32_t systemTargetFps() {
  const auto* system = static_cast<const SystemRecord*>(quarixContext().systemRecord);
  return system != nullptr ? system->targetFps : 60;
}

void enableInBandMessages(Layer& layer) {
  auto* record = static_cast<ServiceManagerRecord*>(layer.serviceManagerRecord());
  if (record == nullptr || !record->manager) return;
  record->manager->enableIpcDispatch();
}

Layer* asLayer(void* layer) { return static_cast<Layer*>(layer); }

class HostContainedLayers final : public ContainedLayers {
public:
  void* load(const std::u16string& path, const ContainedLayerStart& start) override {
    Layer* layer = nullptr;
    {
      const CurrentLayersScope restore;
      std::lock_guard<std::recursive_mutex> hold(compileLock());
      layer = loadLayer(path, false);
    }
    if (layer == nullptr) return nullptr;
    layer->setName(start.name);
    layer->setFrameRate(systemTargetFps());
    enableInBandMessages(*layer);
    layer->postLoad(nullptr);
    layer->active = start.active;
    layer->renderEnabled = start.visible;
    if (start.playing) layer->resume();
    appendRootLayer(layer);
    return layer;
  }
  void setActive(void* layer, bool active) override { asLayer(layer)->active = active; }
  void setRenderEnabled(void* layer, bool enabled) override { asLayer(layer)->renderEnabled = enabled; }
  void resume(void* layer) override { asLayer(layer)->resume(); }
  void pause(void* layer) override { asLayer(layer)->pause(); }
  int32_t eval(void* layer, const std::string& utf8Source) override {
    const CurrentLayersScope restore;
    std::lock_guard<std::recursive_mutex> hold(compileLock());
    return asLayer(layer)->eval(utf8Source);
  }
};

}  // namespace

void installContainedLayers() {
  static HostContainedLayers layers;
  services().install<ContainedLayers>(&layers);
}

}  // namespace quarix
