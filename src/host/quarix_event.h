#pragma once
// Queued script events: a kind (an index into the fixed table of handler
// names), a target object (null for the layer itself) and a payload that
// depends on the kind. Delivering an event calls the script handler of its
// name with the target and the payload as typed arguments.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "script/record_layouts.h"
#include "objects/values/value_types.h"

namespace quarix {

using ScriptObject = ObjectHeaderLayout;

inline constexpr int32_t kEventKindCount = 84;

// The handler names; the kind of an event is its index here.
inline constexpr std::array<const char*, kEventKindCount> kHandlerNames = {
    "on_activate", "on_collision_end", "on_collision_start", "on_complete", "on_deactivate",
    "on_display_change", "on_composition_change", "on_drag_complete", "on_drag_enter", "on_drag_leave",
    "on_drag_move", "on_drive_mount", "on_drive_unmount", "on_drop", "on_error",
    "on_external_url_open", "on_fatal_error", "on_focus", "on_focus_gain", "on_focus_lost",
    "on_fullscreen", "on_get", "on_goodbye", "on_hello", "on_key_down",
    "on_key_down_sink", "on_key_press", "on_key_up", "on_load", "on_loading",
    "on_locale_change", "on_maximize", "on_minimize", "on_mouse_click", "on_mouse_double_click",
    "on_mouse_down", "on_mouse_down_outside", "on_mouse_dwell", "on_mouse_enter", "on_mouse_hwheel",
    "on_mouse_leave", "on_mouse_move", "on_mouse_up", "on_mouse_wheel", "on_move",
    "on_network_error", "on_next_mouse_down", "on_pen_double_tap", "on_pen_down", "on_pen_dwell",
    "on_pen_gesture", "on_pen_move", "on_pen_over", "on_pen_tap", "on_pen_up",
    "on_ping", "on_progress", "on_quit", "on_raw_mouse_down", "on_raw_mouse_move",
    "on_raw_mouse_up", "on_raw_mouse_wheel", "on_receive", "on_resize", "on_secure",
    "on_scroll", "on_set", "on_state_change", "on_status_change", "on_tick",
    "on_timer", "on_title_change", "on_touch_down", "on_touch_gesture", "on_touch_move",
    "on_touch_up", "on_unload", "on_unsecure", "on_url_change", "on_desktop_connect",
    "on_desktop_disconnect", "on_session_lock", "on_session_unlock", "on_web_request",
};

// The kind of a handler name, for tables written with names; not constant
// (and so a compile error in a constant expression) for an unknown name.
consteval int32_t eventKindOf(std::string_view name) {
  for (int32_t kind = 0; kind < kEventKindCount; ++kind) {
    if (name == kHandlerNames[kind]) return kind;
  }
  throw "unknown handler name";
}

// The handler's parameters after the target, by kind.
enum class PayloadShape : uint8_t {
  None,
  Text,               // cstr
  PointButtons,       // x, y, buttons
  PointButtonsDelta,  // x, y, buttons, delta
  RawPoint,           // x, y, buttons, device
  RawPointDelta,      // x, y, buttons, device, delta
  Key,                // key, modifiers
  PenPoint,           // x, y
  PenPressure,        // x, y, pressure (real32)
  PenGesture,         // x, y, gesture
  Progress,           // done, total
  Touch,              // x, y, width, height, id
  Drop,               // x, y, format, text
  Request,            // request object
};
PayloadShape payloadShapeOf(int32_t kind);

// The event class that carries each kind.
enum class EventClass : uint8_t { Mouse, RawMouse, Pen, Touch, Keyboard, System, Drop, Progress, Web };
EventClass eventClassOf(int32_t kind);

// One argument of a handler call. Texts point into the event and stay valid
// for the whole call.
struct HandlerArgument {
  enum class Type : uint8_t { Object, Int32, Real32, Text };
  Type type;
  const ScriptObject* object = nullptr;
  int32_t int32 = 0;
  float real32 = 0.0f;
  const char* text = nullptr;

  static HandlerArgument ofObject(const ScriptObject* o) { return {Type::Object, o}; }
  static HandlerArgument ofInt32(int32_t v) { return {Type::Int32, nullptr, v}; }
  static HandlerArgument ofReal32(float v) { return {Type::Real32, nullptr, 0, v}; }
  static HandlerArgument ofText(const char* t) { return {Type::Text, nullptr, 0, 0.0f, t}; }
};

// Calls every compiled handler of the name whose parameters fit the
// arguments (the layer: through its code generator's invokeByName, no class,
// not variadic, result void); nothing when none fits.
class HandlerInvoker {
public:
  virtual ~HandlerInvoker() = default;
  virtual void invokeHandler(const char* name, std::span<const HandlerArgument> arguments) = 0;
};

// What the pointer-event constructors ask of a target to map window points
// into its local space. The layer answers from the target's own layer.
class EventTargetSpace {
public:
  virtual ~EventTargetSpace() = default;
  // A visobj_2d or a class derived from it.
  virtual bool isObject2d(const ScriptObject& target) = 0;
  // The view_matrix and world_matrix members; null when the object has
  // none, and its points then stay in window coordinates.
  virtual const Mat4* viewMatrix(const ScriptObject& target) = 0;
  virtual const Mat4* worldMatrix(const ScriptObject& target) = 0;
};

// Process-wide event statistics, safe to bump from any thread.
struct EventCounts {
  uint64_t allocated;
  uint64_t freed;
  int64_t live;  // allocated minus freed
};
EventCounts eventCounts();

class QuarixEvent {
public:
  QuarixEvent(int32_t kind, const ScriptObject* target);
  virtual ~QuarixEvent();
  QuarixEvent(const QuarixEvent&) = delete;
  QuarixEvent& operator=(const QuarixEvent&) = delete;

  // Calls the handler of the kind's name with the target (when there is one)
  // and the payload of the kind.
  void dispatch(HandlerInvoker& invoker) const;

  int32_t kind() const { return kind_; }
  const ScriptObject* target() const { return target_; }
  // The script object the event refers to besides its target (a web
  // request), which must stay alive while the event waits.
  virtual const ScriptObject* heldObject() const { return nullptr; }

  // At most five payload values plus the target.
  static constexpr size_t kMaxArguments = 6;

protected:
  // Appends the payload values of the event's kind; returns the new count.
  virtual size_t appendPayload(std::array<HandlerArgument, kMaxArguments>& arguments, size_t count) const = 0;

private:
  int32_t kind_;
  const ScriptObject* target_;
};

class QuarixMouseEvent : public QuarixEvent {
public:
  // x and y are mapped into a 2-D target's local space (view · world).
  QuarixMouseEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y, int32_t buttons, int32_t delta,
                   EventTargetSpace* space = nullptr);
  int32_t x, y, buttons, delta;

protected:
  size_t appendPayload(std::array<HandlerArgument, kMaxArguments>& arguments, size_t count) const override;
};

class QuarixRawMouseEvent : public QuarixMouseEvent {
public:
  QuarixRawMouseEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y, int32_t buttons,
                      int32_t device, int32_t delta, EventTargetSpace* space = nullptr);
  int32_t device;

protected:
  size_t appendPayload(std::array<HandlerArgument, kMaxArguments>& arguments, size_t count) const override;
};

class QuarixPenEvent : public QuarixEvent {
public:
  // x and y are mapped into a 2-D target's local space (world only).
  QuarixPenEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y, float pressure, int32_t gesture,
                 EventTargetSpace* space = nullptr);
  int32_t x, y;
  float pressure;
  int32_t gesture;

protected:
  size_t appendPayload(std::array<HandlerArgument, kMaxArguments>& arguments, size_t count) const override;
};

class QuarixTouchEvent : public QuarixEvent {
public:
  // The point maps like a pen point; width and height map as a direction.
  QuarixTouchEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t id, EventTargetSpace* space = nullptr);
  int32_t x, y, width, height, id;

protected:
  size_t appendPayload(std::array<HandlerArgument, kMaxArguments>& arguments, size_t count) const override;
};

class QuarixKeyboardEvent : public QuarixEvent {
public:
  QuarixKeyboardEvent(int32_t kind, const ScriptObject* target) : QuarixEvent(kind, target) {}
  int32_t key = 0, modifiers = 0;

protected:
  size_t appendPayload(std::array<HandlerArgument, kMaxArguments>& arguments, size_t count) const override;
};

class QuarixSystemEvent : public QuarixEvent {
public:
  QuarixSystemEvent(int32_t kind, const ScriptObject* target, std::string_view text)
      : QuarixEvent(kind, target), text(text) {}
  std::string text;

protected:
  size_t appendPayload(std::array<HandlerArgument, kMaxArguments>& arguments, size_t count) const override;
};

class QuarixDropEvent : public QuarixEvent {
public:
  // The point is kept in window coordinates.
  QuarixDropEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y, std::string_view format,
                  std::string_view text)
      : QuarixEvent(kind, target), x(x), y(y), format(format), text(text) {}
  int32_t x, y;
  std::string format, text;

protected:
  size_t appendPayload(std::array<HandlerArgument, kMaxArguments>& arguments, size_t count) const override;
};

class QuarixProgressEvent : public QuarixEvent {
public:
  QuarixProgressEvent(int32_t kind, const ScriptObject* target) : QuarixEvent(kind, target) {}
  int32_t done = 0, total = 0;

protected:
  size_t appendPayload(std::array<HandlerArgument, kMaxArguments>& arguments, size_t count) const override;
};

class QuarixWebEvent : public QuarixEvent {
public:
  QuarixWebEvent(int32_t kind, const ScriptObject* target) : QuarixEvent(kind, target) {}
  const ScriptObject* request = nullptr;
  const ScriptObject* heldObject() const override { return request; }

protected:
  size_t appendPayload(std::array<HandlerArgument, kMaxArguments>& arguments, size_t count) const override;
};

// A window point or direction mapped through the inverse of an affine
// transform. Empty when the transform is singular or the result is not
// finite: the caller then keeps the window coordinates.
struct LocalPoint {
  bool valid;
  int32_t x, y;
};
// transform := view · world (view may be null); the point is (x, y, 0) and
// is translated unless asDirection. Results truncate toward zero.
LocalPoint mapToLocalSpace(const Mat4* view, const Mat4& world, float x, float y, bool asDirection);
// The same without truncation, for hit tests: false (a miss) when the
// transform is singular or the local point is not finite.
bool mapToLocalSpaceExact(const Mat4* view, const Mat4& world, float x, float y, bool asDirection, Vec2& local);

}  // namespace quarix
