// What the messaging natives ask of the runtime host: "send" reaches every
// root layer as on_receive, upload progress reaches the record's layer.
#include "host/layer_messaging.h"

#include "host/quarix_layer.h"
#include "host/root_layers.h"
#include "objects/messaging/messaging.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

class LayerMessaging : public MessagingHost {
public:
  void postReceiveToRootLayers(const std::string& utf8) override {
    RwLock::ReadHolder guard(rootLayerListLock());
    for (Layer* layer : rootLayers()) layer->postReceive(nullptr, utf8);
  }

  QuarixRuntime::ServiceManager* runningServiceManager() override {
    Layer* layer = Layer::running();
    auto* record = layer ? static_cast<ServiceManagerRecord*>(layer->serviceManagerRecord()) : nullptr;
    return record ? record->manager.get() : nullptr;
  }

  void postProgress(void* layer, void* target, int32_t done, int32_t total) override {
    if (layer != nullptr) static_cast<Layer*>(layer)->postProgress(static_cast<ScriptObject*>(target), done, total);
  }

  void postComplete(void* layer, void* target) override {
    if (layer != nullptr) static_cast<Layer*>(layer)->postComplete(static_cast<ScriptObject*>(target));
  }

  void postError(void* layer, void* target, const std::string& text) override {
    if (layer != nullptr) static_cast<Layer*>(layer)->postError(static_cast<ScriptObject*>(target), "%s", text.c_str());
  }

  void postReceive(void* layer, void* target, const std::string& text) override {
    if (layer != nullptr) static_cast<Layer*>(layer)->postReceive(static_cast<ScriptObject*>(target), text);
  }

  void postMinimize(void* layer, void* target) override {
    if (layer != nullptr) static_cast<Layer*>(layer)->postMinimize(static_cast<ScriptObject*>(target));
  }

  void postResize(void* layer, void* target) override {
    if (layer != nullptr) static_cast<Layer*>(layer)->postResize(static_cast<ScriptObject*>(target));
  }
};

}  // namespace

void installLayerMessaging() {
  // Lives to the end of the process: a receive thread may still post while
  // the process ends (the static objects' teardown closes connections).
  static LayerMessaging* messaging = new LayerMessaging;
  services().install<MessagingHost>(messaging);
}

}  // namespace quarix
