#pragma once
// Turning window and input events into script events on the root layers:
// window-level events go to every layer, keys to the live layers' focus
// objects and the layers, pointer events to the topmost object under the
// point that has a handler and then to the layer (or its capture object).
// The window library knows no layer: the host implements RoutingHost and
// RoutingLayer and installs the host in the service registry.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gc/gc_allocator.h>

namespace quarix {

// X(Name, handler): the events the window posts.
#define QUARIX_ROUTED_EVENTS(X)                                          \
  X(Quit, "on_quit") X(Resize, "on_resize") X(Move, "on_move")             \
  X(Activate, "on_activate") X(Deactivate, "on_deactivate")                \
  X(Minimize, "on_minimize") X(Maximize, "on_maximize")                    \
  X(DriveMount, "on_drive_mount") X(DriveUnmount, "on_drive_unmount")      \
  X(LocaleChange, "on_locale_change") X(DisplayChange, "on_display_change") \
  X(CompositionChange, "on_composition_change") X(StateChange, "on_state_change") \
  X(KeyCharacter, "on_key_press") X(KeyDown, "on_key_down")                    \
  X(KeyDownSink, "on_key_down_sink") X(KeyUp, "on_key_up")                 \
  X(MouseClick, "on_mouse_click") X(MouseDoubleClick, "on_mouse_double_click") \
  X(MouseDown, "on_mouse_down") X(MouseUp, "on_mouse_up")                  \
  X(MouseDwell, "on_mouse_dwell") X(MouseWheel, "on_mouse_wheel")          \
  X(MouseHWheel, "on_mouse_hwheel") X(MouseMove, "on_mouse_move")          \
  X(MouseEnter, "on_mouse_enter") X(MouseLeave, "on_mouse_leave")        \
  X(TouchDown, "on_touch_down") X(TouchUp, "on_touch_up")                  \
  X(TouchMove, "on_touch_move") X(TouchGesture, "on_touch_gesture")        \
  X(RawMouseDown, "on_raw_mouse_down") X(RawMouseUp, "on_raw_mouse_up")    \
  X(RawMouseMove, "on_raw_mouse_move") X(RawMouseWheel, "on_raw_mouse_wheel") \
  X(DragComplete, "on_drag_complete") X(DragEnter, "on_drag_enter")         \
  X(DragMove, "on_drag_move") X(DragLeave, "on_drag_leave") X(Drop, "on_drop")

enum class RoutedEvent : uint8_t {
#define QUARIX_ROUTED_EVENT_ENUM(Name, handler) Name,
  QUARIX_ROUTED_EVENTS(QUARIX_ROUTED_EVENT_ENUM)
#undef QUARIX_ROUTED_EVENT_ENUM
};

const char* routedEventHandler(RoutedEvent event);

struct RoutedArguments {
  int32_t x = 0, y = 0, buttons = 0, delta = 0;
  int32_t key = 0, modifiers = 0;
  // Touch contacts: the contact's size and id (a gesture's kind in id).
  int32_t width = 0, height = 0, id = 0;
  // Raw mouse events: the report's extra value.
  int32_t extra = 0;
  // Drops: the chosen format's name and the dropped text (UTF-8).
  std::string format;
  std::string text;
};

// Which enter/leave bookkeeping a move or a leave keeps: the pointer's
// (hover list) or a drag's from another program (drag-hover list).
enum class HoverKind : uint8_t { Pointer, Drag };

// Objects the pointer has entered and not yet left, kept on the collected heap.
using HoverList = std::vector<void*, gc_allocator<void*>>;

class RoutingLayer {
public:
  virtual ~RoutingLayer() = default;
  // Not disabled and active: only such layers hear input.
  virtual bool isLive() = 0;
  // The objects under the point, in drawing order (topmost last).
  virtual std::vector<void*> hitTest(int32_t x, int32_t y) = 0;
  virtual bool hasHandler(void* object, RoutedEvent event) = 0;
  // Queues the event on the layer, aimed at `object` (null: the layer;
  // key events: the focus object, then the layer).
  virtual void post(void* object, RoutedEvent event, const RoutedArguments& arguments) = 0;
  virtual void* captureObject() = 0;
  virtual HoverList& hoverList() = 0;
  virtual HoverList& dragHoverList() = 0;
};

// What the routing and the window code ask of the host.
class RoutingHost {
public:
  virtual ~RoutingHost() = default;
  // Visits the root layers in list order under the list's reader lock.
  virtual void forEachRootLayer(const std::function<void(RoutingLayer&)>& visit) = 0;
  // WINDOW's members the window code keeps current.
  virtual void windowSizeChanged(int32_t width, int32_t height) = 0;
  virtual void windowStateChanged(int32_t state) = 0;
  // SYSTEM's "cursor_position".
  virtual void cursorPositionChanged(int32_t x, int32_t y) = 0;
  // Logical pointer coordinates: ((p / mouse_scale) - mouse_offset) / WINDOW scale.
  virtual void pointerMapping(float& scaleX, float& scaleY, float& offsetX, float& offsetY, float& windowScaleX,
                              float& windowScaleY) = 0;
  // SYSTEM's "desktop_position"/"desktop_size" and "workarea_position"/
  // "workarea_size": each stores the values and says whether they changed.
  virtual bool desktopChanged(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual bool workAreaChanged(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // The "_aero" platform flag: a compositor runs.
  virtual void compositionFlagChanged(bool composited) = 0;
  // SYSTEM's "allow_screen_saver".
  virtual bool screenSaverAllowed() = 0;
  // SYSTEM's "touch_scale" and "touch_offset" (the TUIO source's mapping).
  virtual void touchMapping(float& scaleX, float& scaleY, float& offsetX, float& offsetY) {
    scaleX = scaleY = 1;
    offsetX = offsetY = 0;
  }
  // TUNING's "touch_events_per_frame_limit" (0: no limit).
  virtual uint32_t touchEventsPerFrameLimit() { return 0; }
  // TUNING's "ignore_raw_mouse_events": despite its name, true is what
  // lets raw mouse reports through.
  virtual bool rawMouseEventsEnabled() { return false; }
};

// The routing patterns, over whatever host is installed (none: nothing is posted).
class EventRouter {
public:
  explicit EventRouter(RoutingHost* host) : host_(host) {}
  void setHost(RoutingHost* host) { host_ = host; }
  RoutingHost* host() const { return host_; }

  // To every root layer, aimed at the layer.
  void toAllLayers(RoutedEvent event, const RoutedArguments& arguments = {});
  // To every live layer through its key posters.
  void keyToLiveLayers(RoutedEvent event, int32_t key, int32_t modifiers);
  // The topmost object with a handler, then the layer (or, with
  // `secondToCapture`, the capture object when there is one).
  void hit(RoutedEvent event, const RoutedArguments& arguments, bool secondToCapture);
  // Moves with enter and leave bookkeeping of the hover (or drag-hover) lists.
  void move(const RoutedArguments& arguments, HoverKind kind = HoverKind::Pointer);
  // The layer itself only.
  void toLiveLayers(RoutedEvent event, const RoutedArguments& arguments);
  // The pointer (or a drag) left the window: every hovered object and the
  // layer hear it.
  void leave(HoverKind kind = HoverKind::Pointer);
  // A drag ended over the window: its drag-hover lists are emptied without
  // leave events (the drop itself tells the end).
  void forgetDragHover();

private:
  RoutingHost* host_;
};

}  // namespace quarix
