// The "layer" class: a visual object that runs another program as a
// contained layer. The contained layer is one more root layer of the
// process; this record only starts it, mirrors its own flags into it and
// answers questions about its tree.
#include <string>
#include <vector>

#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "objects/core/map_support.h"
#include "objects/core/object_natives.h"
#include "objects/core/script_host.h"
#include "scene/contained_layers.h"
#include "scene/visobj_natives.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "support/url.h"
#include "window/script/window_record.h"

namespace quarix {

namespace {

constexpr int32_t kPlaying = 1;
constexpr int32_t kStopped = 2;

ContainedLayers* containedLayers() { return services().find<ContainedLayers>(); }

void* containedOf(const LayerRecord* record) { return record != nullptr ? record->containedLayer : nullptr; }

ScriptLayerHost* containedHost(const LayerRecord* record) {
  void* layer = containedOf(record);
  return layer != nullptr ? layerHostOf(layer) : nullptr;
}

MapHandle* objectMap(const std::vector<void*>& records) { return pointerList(kObjectElement, records); }

// The listing natives share one shape: null without a contained layer.
template <typename Query>
MapHandle* listContained(const LayerRecord* record, Query query) {
  ScriptLayerHost* host = containedHost(record);
  return host != nullptr ? objectMap(query(*host)) : nullptr;
}

void onLayerVisibleSet(VisobjRecord* object) {
  auto* record = reinterpret_cast<LayerRecord*>(object);
  ContainedLayers* layers = containedLayers();
  if (containedOf(record) != nullptr && layers != nullptr) {
    layers->setRenderEnabled(record->containedLayer, record->base.base.visible);
  }
}

}  // namespace

void initLayerObject(LayerRecord* record) {
  if (record == nullptr) return;
  initVisobj2d(&record->base);
  record->base.base.setVisibleCallback = &onLayerVisibleSet;
  if (const WindowRecord* window = processWindowRecord()) {
    record->base.native = {window->size.x, window->size.y};
    record->base.size = record->base.native;
  }
  record->filename = nullptr;
  record->state = 0;
  record->active = true;
  record->async = true;
  record->containedLayer = nullptr;
}

void layerOnSetActive(LayerRecord* record) {
  ContainedLayers* layers = containedLayers();
  if (containedOf(record) != nullptr && layers != nullptr) layers->setActive(record->containedLayer, record->active);
}

namespace {

// A program fetched from the network would run with the script's full
// rights without anyone having looked at it: only programs on this machine
// (files and mounted packages) are loaded.
bool isRemoteProgram(std::u16string_view name) {
  constexpr std::u16string_view kLocalUrls[] = {u"file://", u"file:://"};
  if (!isUrl(name)) return false;
  for (std::u16string_view local : kLocalUrls) {
    if (name.substr(0, local.size()) == local) return false;
  }
  return true;
}

}  // namespace

// Setting the file name again loads another program; the earlier one keeps
// running as a root layer.
void layerOnSetFilename(LayerRecord* record) {
  ContainedLayers* layers = containedLayers();
  if (record == nullptr || layers == nullptr) return;
  if (isRemoteProgram(stringView(record->filename))) {
    logPrintf(kLogError, "layer.filename: '%s' is not on this machine; remote programs are not loaded.",
              toUtf8OrEmpty(record->filename).c_str());
    record->containedLayer = nullptr;
    return;
  }
  ContainedLayerStart start;
  start.name = objectNameText(record);
  start.active = record->active;
  start.visible = record->base.base.visible;
  start.playing = record->state == kPlaying;
  record->containedLayer = layers->load(toWideOrEmpty(record->filename), start);
}

void layerPlay(LayerRecord* record) {
  if (record == nullptr) return;
  record->state = kPlaying;
  ContainedLayers* layers = containedLayers();
  if (containedOf(record) != nullptr && layers != nullptr) layers->resume(record->containedLayer);
}

void layerStop(LayerRecord* record) {
  if (record == nullptr) return;
  record->state = kStopped;
  ContainedLayers* layers = containedLayers();
  if (containedOf(record) != nullptr && layers != nullptr) layers->pause(record->containedLayer);
}

MapHandle* layerChildren(LayerRecord* record) {
  return listContained(record, [](ScriptLayerHost& host) { return host.children(nullptr); });
}

MapHandle* layerChildrenIfNameof(LayerRecord* record, const ScriptString* name) {
  return listContained(record, [name](ScriptLayerHost& host) { return host.childrenIfNameof(nullptr, toUtf8OrEmpty(name)); });
}

MapHandle* layerChildrenIfTypeof(LayerRecord* record, const ScriptString* className) {
  return listContained(record,
                       [className](ScriptLayerHost& host) { return host.childrenIfTypeof(nullptr, toUtf8OrEmpty(className)); });
}

MapHandle* layerSiblings(LayerRecord* record) {
  return listContained(record, [](ScriptLayerHost& host) { return host.siblings(nullptr); });
}

MapHandle* layerSiblingsIfNameof(LayerRecord* record, const ScriptString* name) {
  return listContained(record, [name](ScriptLayerHost& host) { return host.siblingsIfNameof(nullptr, toUtf8OrEmpty(name)); });
}

MapHandle* layerSiblingsIfTypeof(LayerRecord* record, const ScriptString* className) {
  return listContained(record,
                       [className](ScriptLayerHost& host) { return host.siblingsIfTypeof(nullptr, toUtf8OrEmpty(className)); });
}

// Topmost first, as the global "hit" lists them.
MapHandle* layerHitPoint(LayerRecord* record, const Vec2Layout* point) {
  if (point == nullptr) return nullptr;
  return listContained(record, [point](ScriptLayerHost& host) {
    std::vector<void*> hits = host.hitTest(point->x, point->y);
    return std::vector<void*>(hits.rbegin(), hits.rend());
  });
}

MapHandle* layerHitXY(LayerRecord* record, float x, float y) {
  const Vec2Layout point{x, y};
  return layerHitPoint(record, &point);
}

// A text without a final line break still compiles.
int32_t layerEval(LayerRecord* record, const ScriptString* text) {
  ContainedLayers* layers = containedLayers();
  if (containedOf(record) == nullptr || layers == nullptr) return -1;
  return layers->eval(record->containedLayer, toUtf8OrEmpty(text) + "\n");
}

TypeDescriptor* declareLayerClass(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  TypeDescriptor* owner = types.typeDescriptor(kClassLayer);
  if (owner == nullptr) return nullptr;
  types.declareProperty(owner, "filename", kTypeString, NativeBinder::onSet<&layerOnSetFilename>(), nullptr);
  types.declareProperty(owner, "state", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "active", kTypeBool, NativeBinder::onSet<&layerOnSetActive>(), nullptr);
  types.declareProperty(owner, "async", kTypeBool, nullptr, nullptr);
  types.declareProperty(owner, "CONTAINED_LAYER", kTypeUntypedPointer, nullptr, nullptr);
  types.declareConstant(owner, "playing", kTypeInt32, kPlaying);
  types.declareConstant(owner, "stopped", kTypeInt32, kStopped);
  const TypeCode objects = types.mapTypeOf(types.pointerTypeOfCode(kClassObject));
  NativeBinder bind(types, owner);
  bind.constructor<&initLayerObject>();
  bind.destructor<&destroyVisobj>();
  bind.method<&layerPlay>("play");
  bind.method<&layerStop>("stop");
  bind.method<&layerChildren>("children", returns(objects));
  bind.method<&layerChildrenIfNameof>("children_if_nameof", returns(objects));
  bind.method<&layerChildrenIfTypeof>("children_if_typeof", returns(objects));
  bind.method<&layerSiblings>("siblings", returns(objects));
  bind.method<&layerSiblingsIfNameof>("siblings_if_nameof", returns(objects));
  bind.method<&layerSiblingsIfTypeof>("siblings_if_typeof", returns(objects));
  bind.method<&layerHitPoint>("hit", returns(objects), params(kTypeVec2));
  bind.method<&layerHitXY>("hit", returns(objects));
  bind.method<&layerEval>("eval");
  return cache.keep(types, owner);
}

namespace {
const DeclarerRegistrar layerRegistrar("layer", declareLayerClass);
}  // namespace

}  // namespace quarix
