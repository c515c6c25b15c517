// The layer as the runtime library sees it: its object tree, focus, tweens,
// timers, descriptors and run-time calls, reached from a record's LAYER.
#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>

#include <memory>

#include "compiler/linker/gc_memory_manager.h"
#include "compiler/jit/jit.h"
#include "script/name_table.h"
#include "host/layer_messaging.h"
#include "host/layer_text.h"
#include "host/quarix_layer.h"
#include "host/render_to_texture.h"
#include "media/audio/audio_events.h"
#include "pictures/picture_events.h"
#include "scene/native_menu.h"
#include "support/memory.h"
#include "support/service_registry.h"
#include "script/value_text.h"
#include "web/web_events.h"

namespace quarix {
namespace {

// Bridges the runtime library's untyped record pointers to the layer that owns them. Pointers to
// script records come in as void*, are viewed as ScriptObject, and go either to the layer's tree,
// tweens and focus or, for events, to the posters of the layer named in the record's own header.
// Timer calls are handed their layer, while the shared tween list, clock and type names come from
// whichever layer is running at the moment of the call. The small adapter classes hold no data, so
// one instance of each serves all layers; installRuntimeHooks registers them, and library code
// that looks up these services depends on that having run.
const ScriptObject* object(void* record) { return static_cast<const ScriptObject*>(record); }
// Drops the const that the tree keeps on its objects, because the runtime's interface deals in
// plain void*. A null object stays null, so "no parent" or "no sibling" passes straight through.
void* record(const ScriptObject* object) { return const_cast<ScriptObject*>(object); }

// Copies the list in its order into a separate vector, so the caller can move or remove objects
// while going through the result.
std::vector<void*> records(const ObjectList& list) {
  std::vector<void*> result;
  result.reserve(list.size());
  for (const ScriptObject* item : list) result.push_back(record(item));
  return result;
}

// Unchecked: the pointer must have been stored as a Layer*, not as a pointer to one of its bases,
// or the cast yields a wrong address. Null stays null, also when the result is then converted to a
// base such as TimerHost.
Layer* asLayer(void* layer) { return static_cast<Layer*>(layer); }

// Module globals are tweenable: their data is where the JIT put it.
class TweenableModuleGlobals final : public DataSectionListener {
public:
  void dataSectionAdded(const void* start, uintptr_t size) override { addTweenableRange(start, size); }
  // The size is ignored: a range is withdrawn by its start address alone, which must be the one
  // given to dataSectionAdded.
  void dataSectionRemoved(const void* start, uintptr_t) override { removeTweenableRange(start); }
};

// An event of a picture or a sound goes to the layer its record belongs to.
void postToRecord(PosterId id, void* record) {
  // A null record, or one whose header names no layer, has no queue to post to, so its event is
  // dropped silently.
  const ScriptObject* target = object(record);
  if (target != nullptr && target->layer != nullptr) asLayer(target->layer)->posters().post(id, target);
}

class LayerPictureEvents final : public PictureEventPoster {
public:
  void postLoading(void* picture) override { postToRecord(PosterId::Loading, picture); }
  void postLoad(void* picture) override { postToRecord(PosterId::Load, picture); }
};

class LayerAudioEvents final : public AudioEventPoster {
public:
  void postComplete(void* sound) override { postToRecord(PosterId::Complete, sound); }
  void postLoad(void* sound) override { postToRecord(PosterId::Load, sound); }
  void postLoading(void* sound) override { postToRecord(PosterId::Loading, sound); }
};

class LayerWebEvents final : public WebEventPoster {
public:
  // Each case fills in only the event fields its kind carries: text, the done and total pair, or
  // nothing beyond the target.
  void post(void* page, WebEvent event, std::string_view text, int32_t done, int32_t total) override {
    const ScriptObject* target = object(page);
    if (target == nullptr || target->layer == nullptr) return;
    EventPosters& posters = asLayer(target->layer)->posters();
    switch (event) {
      case WebEvent::statusChange: posters.post(PosterId::StatusChange, target, {.text = text}); break;
      case WebEvent::stateChange: posters.post(PosterId::StateChange, target); break;
      case WebEvent::progress: posters.post(PosterId::Progress, target, {.done = done, .total = total}); break;
      case WebEvent::titleChange: posters.post(PosterId::TitleChange, target, {.text = text}); break;
      case WebEvent::complete: posters.post(PosterId::Complete, target); break;
      case WebEvent::secure: posters.post(PosterId::Secure, target); break;
      case WebEvent::unsecure: posters.post(PosterId::Unsecure, target); break;
      case WebEvent::error: {
        // A string_view need not end in a zero byte, so it is copied before being passed as a C
        // string. The "%s" keeps a percent sign in the page's text, as in "50% done", from being
        // read as a format.
        const std::string message(text);
        posters.postError(target, "%s", message.c_str());
        break;
      }
      case WebEvent::externalUrlOpen: posters.post(PosterId::ExternalUrlOpen, target, {.text = text}); break;
      case WebEvent::scroll: posters.post(PosterId::Scroll, target); break;
    }
  }
};

// A chosen menu entry is clicked at (0, 0) as it is, not at a window point
// mapped into the entry's space (which would depend on the last frame).
class LayerMenuEvents final : public NativeMenuEvents {
public:
  void postClick(void* item) override {
    const ScriptObject* target = object(item);
    if (target == nullptr || target->layer == nullptr) return;
    // The event kind is taken from the MouseClickTo row of the poster table, so a menu click
    // carries the same kind as that poster's events.
    const int32_t kind = posterRow(PosterId::MouseClickTo).kind;
    asLayer(target->layer)->postEvent(std::make_unique<QuarixMouseEvent>(kind, target, 0, 0, 0, 0));
  }
};

class LayerResolver final : public LayerHostResolver {
public:
  ScriptLayerHost* hostOf(void* layer) override { return asLayer(layer); }
};

class LayerTimers final : public TimerLayers {
public:
  TimerHost* hostOf(void* layer) override { return asLayer(layer); }
  // Unlike hostOf, which merely converts the pointer, this calls a member on the layer and so has
  // to test for null first.
  TimerList* listOf(void* layer) override { return layer ? &asLayer(layer)->timers() : nullptr; }
};

class RunningLayerTweens final : public RunningTweenList {
public:
  // Looked up on every call and not kept, since the running layer changes; null when none is
  // running.
  TweenList* list() override {
    Layer* layer = Layer::running();
    return layer ? &layer->tweens() : nullptr;
  }
};

class RunningLayerTime final : public RunningLayerClock {
public:
  uint32_t milliseconds() override {
    Layer* layer = Layer::running();
    // With no running layer the time reads 0, which a caller cannot tell from a clock that has
    // just started.
    return layer ? layer->timeMilliseconds() : 0;
  }
};

}  // namespace

// An unknown code gives an empty name, not an error.
std::string Layer::className(int32_t code) {
  const TypeDescriptor* descriptor = Types::typeDescriptor(code);
  return descriptor ? descriptor->name : std::string();
}

void Layer::setParent(void* parent, void* child) { tree_.setParent(object(parent), object(child)); }
// An object taken out of the tree, or deleted, stops being the focus or
// capture object even when it was not in the tree.
void Layer::removeObject(void* target) {
  tree_.removeObject(object(target));
  focus_.objectLeft(object(target));
}
void Layer::removeChild(void* parent, void* child) { tree_.removeChild(object(parent), object(child)); }
void* Layer::parentOf(void* target) { return record(tree_.parentOf(object(target))); }
void* Layer::firstChildOf(void* target) { return record(tree_.firstChildOf(object(target))); }
void* Layer::lastChildOf(void* target) { return record(tree_.lastChildOf(object(target))); }
void* Layer::firstSiblingOf(void* target) { return record(tree_.firstSiblingOf(object(target))); }
void* Layer::lastSiblingOf(void* target) { return record(tree_.lastSiblingOf(object(target))); }
void* Layer::nextSiblingOf(void* target) { return record(tree_.nextSiblingOf(object(target))); }
void* Layer::previousSiblingOf(void* target) { return record(tree_.previousSiblingOf(object(target))); }
void Layer::bringForward(void* target) { tree_.bringForward(object(target)); }
void Layer::sendBackward(void* target) { tree_.sendBackward(object(target)); }
void Layer::bringToFront(void* target) { tree_.bringToFront(object(target)); }
void Layer::sendToBack(void* target) { tree_.sendToBack(object(target)); }

std::vector<void*> Layer::children(void* target) { return records(tree_.children(object(target))); }
std::vector<void*> Layer::childrenIfNameof(void* target, const std::string& name) {
  return records(tree_.childrenIfNameof(object(target), internName(name)));
}
std::vector<void*> Layer::childrenIfTypeof(void* target, const std::string& name) {
  // Objects carry type codes, not class names, so the tree is given a lookup that resolves them
  // through this layer's descriptors.
  return records(tree_.childrenIfTypeof(object(target), name, [this](int32_t code) { return className(code); }));
}
const ScriptObject* Layer::findNamedObject(const ScriptObject* from, const std::string& name,
                                           const std::string& className) {
  // The className parameter hides the method of that name, hence the explicit this-> inside the
  // lambda.
  return tree_.findNamedObject(from, internName(name), className, [this](int32_t code) { return this->className(code); });
}

std::vector<void*> Layer::siblings(void* target) { return records(tree_.siblings(object(target))); }
std::vector<void*> Layer::siblingsIfNameof(void* target, const std::string& name) {
  return records(tree_.siblingsIfNameof(object(target), internName(name)));
}
std::vector<void*> Layer::siblingsIfTypeof(void* target, const std::string& name) {
  return records(tree_.siblingsIfTypeof(object(target), name, [this](int32_t code) { return className(code); }));
}

// The record's allocated size goes along with its address, so the tween list knows the whole span
// of memory concerned and not just its first byte.
void Layer::removeTweensOf(void* target) { tweens_.removeTweensOf(target, gcObjectSize(target)); }

// The Types:: qualifier is essential: without it the call would find this very method and recurse
// without end.
const TypeDescriptor* Layer::typeDescriptor(TypeCode code) { return Types::typeDescriptor(code); }

// Turns an index path into a byte offset within the owner's record. For a struct {i32, i64, {i32,
// float}} with 8-byte aligned i64, the path {0, 2, 1} gives 16 + 4 = 20, and {0} gives 0. On
// false, the offset is left unwritten.
bool Layer::memberOffset(const TypeDescriptor* owner, const std::vector<int32_t>& path, uint64_t* offset) {
  auto* structType = owner ? llvm::dyn_cast_or_null<llvm::StructType>(owner->llvmType) : nullptr;
  if (structType == nullptr || structType->isOpaque() || path.empty() || offset == nullptr) return false;
  // The path is an address computation's index list: its first index steps
  // over the record pointer (always 0), the others select elements.
  if (path.front() != 0) return false;
  // LLVM wants struct element indices as 32-bit integer constants, so the path is rebuilt in that
  // form.
  llvm::Type* i32 = llvm::Type::getInt32Ty(context());
  std::vector<llvm::Value*> indices{llvm::ConstantInt::get(i32, 0)};
  llvm::Type* walk = structType;
  // Checks each index against the struct reached so far before LLVM sees it, as the offset
  // computation does not report a bad path. A step into anything but a struct is refused: in the
  // example above, {0, 2, 1, 0} fails because element 1 is a float.
  for (size_t step = 1; step < path.size(); ++step) {
    const int32_t index = path[step];
    auto* inner = llvm::dyn_cast<llvm::StructType>(walk);
    if (inner == nullptr || index < 0 || static_cast<unsigned>(index) >= inner->getNumElements()) return false;
    indices.push_back(llvm::ConstantInt::get(i32, index));
    walk = inner->getElementType(static_cast<unsigned>(index));
  }
  *offset = Jit::instance().dataLayout().getIndexedOffsetInType(structType, indices);
  return true;
}

void Layer::installRuntimeHooks() {
  installLayerMessaging();
  // These are static because the registry is handed their addresses and uses them after this
  // function returns. A repeated call registers the same instances again.
  static TweenableModuleGlobals globals;
  static LayerResolver resolver;
  static LayerTimers timers;
  static RunningLayerTweens tweens;
  static RunningLayerTime clock;
  static LayerPictureEvents pictureEvents;
  static LayerAudioEvents audioEvents;
  static LayerMenuEvents menuEvents;
  static LayerWebEvents webEvents;
  services().install<DataSectionListener>(&globals);
  services().install<LayerHostResolver>(&resolver);
  services().install<TimerLayers>(&timers);
  services().install<RunningTweenList>(&tweens);
  services().install<RunningLayerClock>(&clock);
  services().install<PictureEventPoster>(&pictureEvents);
  services().install<AudioEventPoster>(&audioEvents);
  services().install<NativeMenuEvents>(&menuEvents);
  services().install<WebEventPoster>(&webEvents);
  installTextureTreeDrawer();
  installTextHost();
  // A local class: it may use what this member may.
  class RunningLayerTypeNames final : public TypeNameLookup {
  public:
    // Type codes are resolved against the running layer. With no running layer or an unknown code
    // it returns false and leaves the name untouched.
    bool nameOf(TypeCode code, std::string* name) override {
      Layer* layer = running();
      const TypeDescriptor* descriptor = layer ? layer->Types::typeDescriptor(code) : nullptr;
      if (descriptor == nullptr) return false;
      *name = descriptor->name;
      return true;
    }
  };
  static RunningLayerTypeNames typeNames;
  services().install<TypeNameLookup>(&typeNames);
}

}  // namespace quarix
