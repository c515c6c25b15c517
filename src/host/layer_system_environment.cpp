#include "host/layer_system_environment.h"

#include "host/quarix_layer.h"
#include "host/root_layers.h"
#include "objects/system/system_record.h"
#include "support/locks.h"

namespace quarix {
namespace {

class LayerSystemEnvironment : public SystemEnvironment {
public:
  uint32_t runningLayerTime() override {
    Layer* layer = Layer::running();
    return layer != nullptr ? layer->timeMilliseconds() : SystemEnvironment::runningLayerTime();
  }

  void setRunningLayerFrameRate(int32_t framesPerSecond) override {
    if (Layer* layer = Layer::running()) layer->setFrameRate(framesPerSecond);
  }

  // The process-wide SYSTEM record belongs to no layer: every root layer
  // hears of the change.
  void postLocaleChangeToRootLayers() override {
    RwLock::ReadHolder hold(rootLayerListLock());
    for (Layer* layer : rootLayers()) {
      if (layer != nullptr) layer->postLocaleChange(nullptr);
    }
  }
};

}  // namespace

void installLayerSystemEnvironment() {
  static LayerSystemEnvironment environment;
  setSystemEnvironment(&environment);
}

}  // namespace quarix
