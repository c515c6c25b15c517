/*
 * Connects the window, input and main-loop code to the root layers and to the SYSTEM and WINDOW
 * records. Events come in through the routing host, which wraps each root layer in a small adapter
 * that turns a routed event into a poster call. The main loop drives the same layers through
 * opaque handles, between a begin and an end of turn that may hold the compile lock. The records,
 * flags and window manager are shared through the process context, and the layer list is read
 * under its reader lock or copied. Opening a window installs both hosts first, then touch, then
 * the window itself.
 */
#include "host/window_host.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <gc/gc.h>

#include "assets/file_cache.h"
#include "host/compile_lock.h"
#include "host/layer_turn.h"
#include "host/quarix_context.h"
#include "host/quarix_layer.h"
#include "host/root_layers.h"
#include "objects/core/rt_gc.h"
#include "objects/system/system_record.h"
#include "support/service_registry.h"
#include "support/text_encoding.h"
#include "window/event_routing.h"
#include "window/main_loop_host.h"
#include "window/routed_window_manager.h"
#include "window/script/script_window_host.h"
#include "window/script/window_record.h"
#include "window/touch/hidraw_touch_manager.h"
#include "window/touch/irtouch_library_source.h"
#include "window/touch/touch_factory.h"
#include "window/touch/tuio_touch_manager.h"
#include "window/x11/x11_child_windows.h"
#include "window/x11/x11_screen_capture.h"
#include "window/x11/x11_window_manager.h"
#include "window/x11/nextwindow_hid_source.h"
#include "window/x11/xi2_touch_manager.h"
#include "window/x11/xtest_pointer_injector.h"

namespace quarix {
namespace {


// The record is looked up in the context at each call and may be null, so callers test it and fall
// back to a default or do nothing.
SystemRecord* systemRecord() { return static_cast<SystemRecord*>(quarixContext().systemRecord); }
WindowRecord* windowRecord() { return static_cast<WindowRecord*>(quarixContext().windowRecord); }
// Handles are the Layer pointers that copyRootLayers hands to the loop, so this cast is only valid
// for values that came from there.
Layer* layerOf(MainLoopHost::LayerHandle handle) { return static_cast<Layer*>(handle); }

// The posters of each routed event: aimed at the layer, and at an object
// (the same poster for events that have no targeted form).
struct RoutedPosters {
  PosterId layer;
  // Chosen by LayerRouting::post when the event carries a target object.
  PosterId object;
};

// Indexed by the numeric value of RoutedEvent, so the rows must stand in the order of that
// enumeration. A mouse click aimed at an object takes the second column, MouseClickTo, and one
// without an object takes MouseClick; Quit has the same poster in both.
constexpr RoutedPosters kRoutedPosters[] = {
    {PosterId::Quit, PosterId::Quit},
    {PosterId::Resize, PosterId::Resize},
    {PosterId::Move, PosterId::Move},
    {PosterId::Activate, PosterId::Activate},
    {PosterId::Deactivate, PosterId::Deactivate},
    {PosterId::Minimize, PosterId::Minimize},
    {PosterId::Maximize, PosterId::Maximize},
    {PosterId::DriveMount, PosterId::DriveMount},
    {PosterId::DriveUnmount, PosterId::DriveUnmount},
    {PosterId::LocaleChange, PosterId::LocaleChange},
    {PosterId::DisplayChange, PosterId::DisplayChange},
    {PosterId::CompositionChange, PosterId::CompositionChange},
    {PosterId::StateChange, PosterId::StateChange},
    {PosterId::KeyPress, PosterId::KeyPress},
    {PosterId::KeyDown, PosterId::KeyDown},
    {PosterId::KeyDownSink, PosterId::KeyDownSink},
    {PosterId::KeyUp, PosterId::KeyUp},
    {PosterId::MouseClick, PosterId::MouseClickTo},
    {PosterId::MouseDoubleClick, PosterId::MouseDoubleClickTo},
    {PosterId::MouseDown, PosterId::MouseDownTo},
    {PosterId::MouseUp, PosterId::MouseUpTo},
    {PosterId::MouseDwell, PosterId::MouseDwellTo},
    {PosterId::MouseWheel, PosterId::MouseWheelTo},
    {PosterId::MouseHwheel, PosterId::MouseHwheelTo},
    {PosterId::MouseMove, PosterId::MouseMoveTo},
    {PosterId::MouseEnter, PosterId::MouseEnterTo},
    {PosterId::MouseLeave, PosterId::MouseLeaveTo},
    {PosterId::TouchDown, PosterId::TouchDownTo},
    {PosterId::TouchUp, PosterId::TouchUpTo},
    {PosterId::TouchMove, PosterId::TouchMoveTo},
    {PosterId::TouchGesture, PosterId::TouchGestureTo},
    {PosterId::RawMouseDown, PosterId::RawMouseDown},
    {PosterId::RawMouseUp, PosterId::RawMouseUp},
    {PosterId::RawMouseMove, PosterId::RawMouseMove},
    {PosterId::RawMouseWheel, PosterId::RawMouseWheel},
    {PosterId::DragComplete, PosterId::DragCompleteTo},
    {PosterId::DragEnter, PosterId::DragEnterTo},
    {PosterId::DragMove, PosterId::DragMoveTo},
    {PosterId::DragLeave, PosterId::DragLeaveTo},
    {PosterId::Drop, PosterId::DropTo},
};
// Holds the table to one row per event, with Drop as the last enumerator. It checks the length
// only: a new event needs its row at the matching position, since two swapped rows would still
// compile.
static_assert(std::size(kRoutedPosters) == static_cast<size_t>(RoutedEvent::Drop) + 1);

// A thin view of one layer that keeps only a reference. HostRouting builds it on the stack for
// each visit, so it must not be kept after the visit returns.
class LayerRouting : public RoutingLayer {
public:
  explicit LayerRouting(Layer& layer) : layer_(layer) {}
  // Paused layers get no events, unlike in HostMainLoop::isLive, where a paused layer still counts
  // because its clock goes on ticking.
  bool isLive() override { return layer_.active && !layer_.isPaused(); }
  std::vector<void*> hitTest(int32_t x, int32_t y) override {
    return layer_.hitTest(static_cast<float>(x), static_cast<float>(y));
  }
  bool hasHandler(void* object, RoutedEvent event) override {
    return layer_.hasEventHandler(routedEventHandler(event), object);
  }
  // Copies the arguments field by field into the poster's form; the routed `extra` value travels
  // as `device`.
  void post(void* object, RoutedEvent event, const RoutedArguments& arguments) override {
    const RoutedPosters& posters = kRoutedPosters[static_cast<size_t>(event)];
    PosterArguments values;
    values.x = arguments.x;
    values.y = arguments.y;
    values.buttons = arguments.buttons;
    values.delta = arguments.delta;
    values.key = arguments.key;
    values.modifiers = arguments.modifiers;
    values.width = arguments.width;
    values.height = arguments.height;
    values.id = arguments.id;
    values.device = arguments.extra;
    values.format = arguments.format;
    values.text = arguments.text;
    const auto* target = static_cast<const ScriptObject*>(object);
    // A null object means that the event is for the layer as a whole, which selects the layer
    // column of the table.
    layer_.posters().post(target != nullptr ? posters.object : posters.layer, target, values);
  }
  // The routing interface deals in plain void pointers, so the const of the layer's capture object
  // has to be cast away here.
  void* captureObject() override { return const_cast<ScriptObject*>(layer_.mouseCaptureObject()); }
  // Both hover lists live in the layer and are handed out by reference, so what is hovered
  // survives from one short-lived adapter to the next.
  HoverList& hoverList() override { return layer_.hoverList; }
  HoverList& dragHoverList() override { return layer_.dragHoverList; }

private:
  Layer& layer_;
};

// Stores the new rectangle and tells whether it differs from the old one. The exact float
// comparison works because both sides come from integers by the same conversion. With 0,0
// 1920x1080 stored, 0,0 1920x1040 returns true through size.y, and the same call repeated returns
// false.
bool storeIfChanged(Vec2& position, Vec2& size, int32_t x, int32_t y, int32_t width, int32_t height) {
  const Vec2 newPosition{static_cast<float>(x), static_cast<float>(y)};
  const Vec2 newSize{static_cast<float>(width), static_cast<float>(height)};
  // Must be worked out before the two assignments below, which overwrite the old values.
  const bool changed = position.x != newPosition.x || position.y != newPosition.y || size.x != newSize.x ||
                       size.y != newSize.y;
  position = newPosition;
  size = newSize;
  return changed;
}

// Has no state of its own: each answer is read from, or written to, the records and flags of the
// context. Without a record, notifications are dropped and questions get a fixed default.
class HostRouting : public RoutingHost {
public:
  void forEachRootLayer(const std::function<void(RoutingLayer&)>& visit) override {
    // Held for the whole walk, callbacks included, so the list cannot change under the loop; a
    // visitor must not try to change it either.
    RwLock::ReadHolder hold(rootLayerListLock());
    for (Layer* layer : rootLayers()) {
      // The list can hold empty places. Inactive and paused layers are still passed on, and the
      // visitor can ask isLive.
      if (layer == nullptr) continue;
      LayerRouting routing(*layer);
      visit(routing);
    }
  }
  void windowSizeChanged(int32_t width, int32_t height) override {
    if (WindowRecord* window = windowRecord()) window->size = {static_cast<float>(width), static_cast<float>(height)};
  }
  void windowStateChanged(int32_t state) override {
    if (WindowRecord* window = windowRecord()) window->state = state;
  }
  void cursorPositionChanged(int32_t x, int32_t y) override {
    if (SystemRecord* system = systemRecord()) system->cursorPosition = {static_cast<float>(x), static_cast<float>(y)};
  }
  // The two records are tested separately, and outputs whose record is missing are left untouched,
  // so the caller must set them to usable defaults first.
  void pointerMapping(float& scaleX, float& scaleY, float& offsetX, float& offsetY, float& windowScaleX,
                      float& windowScaleY) override {
    if (SystemRecord* system = systemRecord()) {
      scaleX = system->mouseScale.x;
      scaleY = system->mouseScale.y;
      offsetX = system->mouseOffset.x;
      offsetY = system->mouseOffset.y;
    }
    if (WindowRecord* window = windowRecord()) {
      windowScaleX = window->scale.x;
      windowScaleY = window->scale.y;
    }
  }
  bool desktopChanged(int32_t x, int32_t y, int32_t width, int32_t height) override {
    SystemRecord* system = systemRecord();
    // Without a record the && stops before anything is stored, and the answer is "not changed".
    return system != nullptr && storeIfChanged(system->desktopPosition, system->desktopSize, x, y, width, height);
  }
  bool workAreaChanged(int32_t x, int32_t y, int32_t width, int32_t height) override {
    SystemRecord* system = systemRecord();
    return system != nullptr && storeIfChanged(system->workareaPosition, system->workareaSize, x, y, width, height);
  }
  void compositionFlagChanged(bool composited) override { quarixContext().flags.set(PlatformFlag::Aero, composited); }
  // As in pointerMapping, the caller's values stand when there is no record.
  void touchMapping(float& scaleX, float& scaleY, float& offsetX, float& offsetY) override {
    SystemRecord* system = systemRecord();
    if (system == nullptr) return;
    scaleX = system->touchScale.x;
    scaleY = system->touchScale.y;
    offsetX = system->touchOffset.x;
    offsetY = system->touchOffset.y;
  }
  uint32_t touchEventsPerFrameLimit() override {
    SystemRecord* system = systemRecord();
    return system != nullptr ? system->tuning.touchEventsPerFrameLimit : 0;
  }
  bool rawMouseEventsEnabled() override {
    SystemRecord* system = systemRecord();
    return system != nullptr && system->tuning.ignoreRawMouseEvents;
  }
  bool screenSaverAllowed() override {
    SystemRecord* system = systemRecord();
    // Without a record the screen saver is allowed; it takes an existing record with the setting
    // off to forbid it.
    return system == nullptr || system->allowScreenSaver;
  }
};

// The loop's view of the layers. beginTurn and endTurn must come in pairs, because the first may
// take a lock that only the second gives back.
class HostMainLoop : public MainLoopHost {
public:
  void beginTurn() override {
    // When the compile lock is not in use the turn runs without it and locked_ stays false.
    if (!compileLockActive()) return;
    compileLock().lock();
    locked_ = true;
  }
  void copyRootLayers(std::vector<LayerHandle>& layers) override {
    // The loop works on a copy, so layers can join or leave the list during a turn without
    // disturbing its iteration.
    const LayerList snapshot = rootLayersSnapshot();
    layers.assign(snapshot.begin(), snapshot.end());
  }
  void makeRunning(LayerHandle layer) override { layerOf(layer)->makeRunning(); }
  // A paused layer still has its clock ticked (waitForLayerFrame), so only
  // the inactive ones are left out here.
  bool isLive(LayerHandle layer) override { return layerOf(layer)->active; }
  bool rendersEnabled(LayerHandle layer) override {
    // A paused layer passes isLive but is not drawn; both conditions must hold here.
    return layerOf(layer)->renderEnabled && !layerOf(layer)->isPaused();
  }
  void renderTree(LayerHandle layer) override { layerOf(layer)->renderTree(nullptr, true, true); }
  void postTick(LayerHandle layer) override { layerOf(layer)->postTick(); }
  void waitForFrame(LayerHandle layer) override { waitForLayerFrame(*layerOf(layer)); }
  void advance(LayerHandle layer, int32_t frameRate) override { runLayerUpdate(*layerOf(layer), frameRate); }
  // 60 frames per second stands in for both rates as long as there is no SYSTEM record.
  int32_t targetFps() override { return systemRecord() != nullptr ? systemRecord()->targetFps : 60; }
  int32_t backgroundFps() override { return systemRecord() != nullptr ? systemRecord()->backgroundFps : 60; }
  void backgroundColors(uint32_t& top, uint32_t& bottom) override {
    WindowRecord* window = windowRecord();
    top = window != nullptr ? window->topColor : 0;
    bottom = window != nullptr ? window->bottomColor : 0;
  }
  void updateAudio() override { quarixContext().updateAudio(); }
  // Every registered cache (file, image, and the others as they arrive).
  void ageCaches() override { ageAssetCaches(); }
  int32_t enableGcInFrames() override {
    // -1 is the answer without a record; the setter below then drops its value.
    return systemRecord() != nullptr ? systemRecord()->tuning.enableGcInFrames : -1;
  }
  void setEnableGcInFrames(int32_t value) override {
    if (systemRecord() != nullptr) systemRecord()->tuning.enableGcInFrames = value;
  }
  bool collectorDisabled() override { return GC_is_disabled() != 0; }
  void enableCollector() override { gcEnableNative(); }
  void endTurn() override {
    // Runs in every turn, locked or not, and before the unlock, so a turn that took the compile
    // lock still holds it during the finalizers.
    runTurnFinalizers();
    // Goes by what beginTurn did, not by asking compileLockActive again: that answer may have
    // changed during the turn, and only a lock that was taken may be released.
    if (!locked_) return;
    locked_ = false;
    compileLock().unlock();
  }

private:
  // True from a beginTurn that took the compile lock until the matching endTurn.
  bool locked_ = false;
};

// The routed X11 window whose drop-format and caption questions go to the
// live root layers' scripts, in list order, until one has an opinion.
class QuarixWindowManager : public RoutedWindowManager<X11WindowManager> {
public:
  using RoutedWindowManager<X11WindowManager>::RoutedWindowManager;

  bool isDropFormatSupported(int32_t x, int32_t y, const std::u16string& format,
                             const std::u16string& text) override {
    const std::string formatText = wideStringToUtf8(format);
    const std::string dropped = wideStringToUtf8(text);
    // Empty means that no layer has an opinion yet, which is different from a definite no.
    std::optional<bool> answer;
    forEachLiveLayer([&](Layer& layer) {
      answer = layer.dropFormatSupported(x, y, formatText, dropped);
      // Any definite answer ends the search, a refusal too: if the first layer has no opinion and
      // the second says false, the third is not asked.
      return answer.has_value();
    });
    // With no opinion from any live layer the format is refused.
    return answer.value_or(false);
  }

  std::u16string dropText(int32_t x, int32_t y, const std::u16string& format) override {
    const std::string formatText = wideStringToUtf8(format);
    std::optional<std::string> caption;
    forEachLiveLayer([&](Layer& layer) {
      caption = layer.dropCaption(x, y, formatText);
      return caption.has_value();
    });
    // No caption from any layer becomes an empty text. A layer that returns an empty caption has
    // also answered, and ends the search.
    return caption ? utf8StringToWide(*caption) : std::u16string();
  }

private:
  // Visits the live root layers under the list's reader lock until `visit` answers true.
  template <typename Visit>
  static void forEachLiveLayer(Visit&& visit) {
    // Stays held while the layers answer, so the code called from `visit` must not change the root
    // layer list.
    RwLock::ReadHolder hold(rootLayerListLock());
    for (Layer* layer : rootLayers()) {
      // The same test as LayerRouting::isLive, with the empty places of the list left out first.
      if (layer == nullptr || !layer->active || layer->isPaused()) continue;
      if (visit(*layer)) return;
    }
  }
};

// Fills in how each kind of touch source is made without making one; the choice is left to
// createTouchManager.
TouchSourceMakers touchSources() {
  TouchSourceMakers makers;
  makers.system = makeXi2TouchSource;
  makers.nextWindowHid = makeNextWindowHidSource;
  makers.avagoHid = [] { return makeHidrawTouchSource(kAvagoVendor, 0, 0); };
  // The vendor libraries are looked for beside the start script.
  static const auto scriptFolder = [] {
    // The path is read when a maker runs, not when the table is filled. The helper is static so
    // that the makers below can call it without capturing anything.
    const std::string script = wideStringToUtf8(quarixContext().scriptPath);
    const size_t slash = script.rfind('/');
    // "/apps/demo/start.q" gives "/apps/demo". A bare "start.q" gives ".", which is the script's
    // folder because start-up has already moved the process there.
    return slash == std::string::npos ? std::string(".") : script.substr(0, slash);
  };
  makers.nextWindowDll = [] { return makeNextWindowLibrarySource(scriptFolder()); };
  makers.irTouchDll = [] {
    // The source takes over ownership of the pointer injector.
    return makeIrTouchLibrarySource(scriptFolder(), std::make_unique<XTestPointerInjector>());
  };
  makers.tuio = [] { return std::make_unique<TuioTouchManager>(); };
  return makers;
}

// The touch manager of a windowed start (kept while the process runs), and
// the platform flag its name sets: "_touch_none" without one.
TouchManager* openTouchManager() {
  QuarixContext& context = quarixContext();
  // Ownership leaves the smart pointer here and the context keeps the raw pointer; nothing in this
  // function's callers deletes it.
  TouchManager* manager = createTouchManager(context.touchOption, touchSources()).release();
  PlatformFlag flag = PlatformFlag::TouchNone;
  // A manager whose name matches no flag counts as "none" for the flag, yet it is still kept and
  // used.
  if (manager != nullptr && !PlatformFlags::fromName(manager->name(), flag)) flag = PlatformFlag::TouchNone;
  // Cleared before the chosen flag is set. The other way round, the clear would wipe the flag
  // again whenever the choice is TouchNone itself.
  context.flags.set(PlatformFlag::TouchNone, false);
  context.flags.set(flag, true);
  context.touchManager = manager;
  return manager;
}

// Drops the fraction toward zero, so 12.9 gives 12 and -3.7 gives -3. Infinity and NaN have no
// integer value to convert to and give 0.
int32_t truncated(float value) { return std::isfinite(value) ? static_cast<int32_t>(std::trunc(value)) : 0; }

}  // namespace

void installWindowHosts() {
  // Function statics live until the process ends, so the plain pointers in the registry stay
  // valid, and a repeated call installs the same two objects.
  static HostRouting routing;
  static HostMainLoop loop;
  services().install<RoutingHost>(&routing);
  services().install<MainLoopHost>(&loop);
}

WindowManager* openWindow() {
  installWindowHosts();
  WindowRecord* record = windowRecord();
  // Without a WINDOW record there is nothing to open, but the two hosts remain installed.
  if (record == nullptr) return nullptr;
  // Comes before the window, so the touch manager and its platform flag stay set in the context
  // even if the window then fails.
  TouchManager* touch = openTouchManager();
  auto window = std::make_unique<QuarixWindowManager>(truncated(record->position.x), truncated(record->position.y),
                                                      truncated(record->size.x), truncated(record->size.y),
                                                      record->decorations);
  // Window id 0 is X11's "none". The smart pointer destroys the half-made manager on this return.
  if (window->window == 0) return nullptr;
  if (SystemRecord* system = systemRecord()) {
    // The record and the start options are joined by "or": either can switch a setting on, and
    // neither can veto the other. A record with fullscreen off still opens fullscreen if the
    // option asked for it.
    window->setFullscreen(system->fullscreen || quarixContext().fullscreen);
    window->setVsync(system->vsync || quarixContext().vsync);
    window->setFsaa(system->fsaa || quarixContext().fsaa);
  }
  window->setTitle(toWideOrEmpty(record->title));
  applyGeometry(*window, record->geometry);
  // A state other than these two leaves the window as it was created.
  if (record->state == kStateMinimized) window->minimize();
  if (record->state == kStateMaximized) window->maximize();
  // Past the last failure exit, the window is handed over as a plain pointer that the registry and
  // the context share.
  WindowManager* opened = window.release();
  services().install<WindowManager>(opened);
  installScriptWindowHost();
  installX11ScreenCapture();
  installX11ChildWindows(opened);
  quarixContext().windowManager = opened;
  // Touch input is connected last, once the window is configured and published; there may be no
  // touch manager at all.
  if (touch != nullptr) touch->registerWindow(*opened);
  return opened;
}

}  // namespace quarix
