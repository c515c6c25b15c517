/*
 * Keeps the posters in one X-macro list and expands it into the PosterId enum, the constexpr row
 * table and, through the macros at the end, a class's named operations. An operation packs its
 * parameters into a PosterArguments and ends in EventPosters::post, which finds the row by id,
 * takes the aim from the shape and queues the built event. Ids serve as table indexes, so enum and
 * table must keep the same order. The shape's name ties the parts together: it is pasted into the
 * names of the parameter, argument and body macros.
 */
#pragma once
// The layer's posters: one row per poster in the layer's operation order,
// each naming its handler, whom the event is aimed at and which arguments it
// takes. One implementation builds the event class of the kind from a row
// and queues it.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/event_queue.h"
#include "host/quarix_event.h"

namespace quarix {

// A forward declaration is enough here, since the class below holds only a reference to it.
class FocusCapture;

// Whom a poster's event is aimed at.
enum class PosterAim : uint8_t {
  // The target is passed on as given, so a null one reaches the event unchanged.
  Target,          // the target argument (null: the layer)
  Layer,           // always the layer
  // One call can queue two events of the same kind, the focus object's ahead of the layer's.
  FocusThenLayer,  // the focus object when there is one, then the layer
};

// The argument lists of the posters (after the target for Target* shapes).
enum class PosterShape : uint8_t {
  // A new shape needs a PARAMETERS and a BODY macro under its exact name, an ARGUMENTS macro if it
  // uses the plain body, and a case in posterAimOf when it is aimed at the layer.
  TargetNone, LayerNone, TargetText, TargetProgress, Key,
  LayerPoint, TargetPoint, LayerWheel, TargetWheel, LayerDrop, TargetDrop,
  LayerPen, LayerPenPressure, LayerPenGesture, LayerRaw, LayerRawWheel,
  LayerTouch, TargetTouch, TargetFormat, TargetRequest,
};

// X(Name, handler name, shape): the posters in operation order; the layer's
// operation is post##Name.
#define QUARIX_EVENT_POSTERS(X)                                     \
  X(CollisionEnd, "on_collision_end", TargetNone)                   \
  X(CollisionStart, "on_collision_start", TargetNone)               \
  X(Complete, "on_complete", TargetNone)                            \
  X(DriveMount, "on_drive_mount", TargetText)                       \
  X(DriveUnmount, "on_drive_unmount", TargetText)                   \
  X(Progress, "on_progress", TargetProgress)                        \
  X(Focus, "on_focus", TargetNone)                                  \
  X(FocusGain, "on_focus_gain", TargetNone)                         \
  X(FocusLost, "on_focus_lost", TargetNone)                         \
  X(Fullscreen, "on_fullscreen", LayerNone)                         \
  X(KeyDown, "on_key_down", Key)                                    \
  X(KeyDownSink, "on_key_down_sink", Key)                           \
  X(KeyPress, "on_key_press", Key)                                  \
  X(KeyUp, "on_key_up", Key)                                        \
  X(Load, "on_load", TargetNone)                                    \
  X(Loading, "on_loading", TargetNone)                              \
  X(LocaleChange, "on_locale_change", TargetNone)                   \
  X(DisplayChange, "on_display_change", TargetNone)                 \
  X(CompositionChange, "on_composition_change", TargetNone)         \
  X(Maximize, "on_maximize", TargetNone)                            \
  X(Minimize, "on_minimize", TargetNone)                            \
  X(Quit, "on_quit", LayerNone)                                     \
  X(MouseClick, "on_mouse_click", LayerPoint)                       \
  X(MouseClickTo, "on_mouse_click", TargetPoint)                    \
  X(MouseDoubleClick, "on_mouse_double_click", LayerPoint)          \
  X(MouseDoubleClickTo, "on_mouse_double_click", TargetPoint)       \
  X(MouseDown, "on_mouse_down", LayerPoint)                         \
  X(MouseDownTo, "on_mouse_down", TargetPoint)                      \
  X(NextMouseDown, "on_next_mouse_down", LayerPoint)                \
  X(NextMouseDownTo, "on_next_mouse_down", TargetPoint)             \
  X(MouseDownOutside, "on_mouse_down_outside", LayerPoint)          \
  X(MouseDownOutsideTo, "on_mouse_down_outside", TargetPoint)       \
  X(MouseDwell, "on_mouse_dwell", LayerPoint)                       \
  X(MouseDwellTo, "on_mouse_dwell", TargetPoint)                    \
  X(MouseEnter, "on_mouse_enter", LayerPoint)                       \
  X(MouseEnterTo, "on_mouse_enter", TargetPoint)                    \
  X(MouseLeave, "on_mouse_leave", LayerNone)                        \
  X(MouseLeaveTo, "on_mouse_leave", TargetNone)                     \
  X(MouseMove, "on_mouse_move", LayerPoint)                         \
  X(MouseMoveTo, "on_mouse_move", TargetPoint)                      \
  X(MouseUp, "on_mouse_up", LayerPoint)                             \
  X(MouseUpTo, "on_mouse_up", TargetPoint)                          \
  X(MouseWheel, "on_mouse_wheel", LayerWheel)                       \
  X(MouseWheelTo, "on_mouse_wheel", TargetWheel)                    \
  X(MouseHwheel, "on_mouse_hwheel", LayerWheel)                     \
  X(MouseHwheelTo, "on_mouse_hwheel", TargetWheel)                  \
  X(DragEnter, "on_drag_enter", LayerPoint)                         \
  X(DragEnterTo, "on_drag_enter", TargetPoint)                      \
  X(DragMove, "on_drag_move", LayerPoint)                           \
  X(DragMoveTo, "on_drag_move", TargetPoint)                        \
  X(DragLeave, "on_drag_leave", LayerNone)                          \
  X(DragLeaveTo, "on_drag_leave", TargetNone)                       \
  X(DragComplete, "on_drag_complete", LayerPoint)                   \
  X(DragCompleteTo, "on_drag_complete", TargetPoint)                \
  X(Drop, "on_drop", LayerDrop)                                     \
  X(DropTo, "on_drop", TargetDrop)                                  \
  X(PenDoubleTap, "on_pen_double_tap", LayerPen)                    \
  X(PenDown, "on_pen_down", LayerPenPressure)                       \
  X(PenDwell, "on_pen_dwell", LayerPen)                             \
  X(PenGesture, "on_pen_gesture", LayerPenGesture)                  \
  X(PenMove, "on_pen_move", LayerPenPressure)                       \
  X(PenOver, "on_pen_over", LayerPen)                               \
  X(PenTap, "on_pen_tap", LayerPen)                                 \
  X(PenUp, "on_pen_up", LayerPen)                                   \
  X(RawMouseDown, "on_raw_mouse_down", LayerRaw)                    \
  X(RawMouseMove, "on_raw_mouse_move", LayerRaw)                    \
  X(RawMouseUp, "on_raw_mouse_up", LayerRaw)                        \
  X(RawMouseWheel, "on_raw_mouse_wheel", LayerRawWheel)             \
  X(TouchDown, "on_touch_down", LayerTouch)                         \
  X(TouchDownTo, "on_touch_down", TargetTouch)                      \
  X(TouchMove, "on_touch_move", LayerTouch)                         \
  X(TouchMoveTo, "on_touch_move", TargetTouch)                      \
  X(TouchUp, "on_touch_up", LayerTouch)                             \
  X(TouchUpTo, "on_touch_up", TargetTouch)                          \
  X(TouchGesture, "on_touch_gesture", LayerTouch)                   \
  X(TouchGestureTo, "on_touch_gesture", TargetTouch)                \
  X(Move, "on_move", TargetNone)                                    \
  X(Resize, "on_resize", TargetNone)                                \
  X(Activate, "on_activate", TargetNone)                            \
  X(Deactivate, "on_deactivate", TargetNone)                        \
  X(Tick, "on_tick", LayerNone)                                     \
  X(Timer, "on_timer", TargetNone)                                  \
  X(Unload, "on_unload", LayerNone)                                 \
  X(Error, "on_error", TargetFormat)                                \
  X(FatalError, "on_fatal_error", TargetFormat)                     \
  X(TitleChange, "on_title_change", TargetText)                     \
  X(UrlChange, "on_url_change", TargetText)                         \
  X(ExternalUrlOpen, "on_external_url_open", TargetText)            \
  X(StateChange, "on_state_change", TargetNone)                     \
  X(Secure, "on_secure", TargetNone)                                \
  X(Unsecure, "on_unsecure", TargetNone)                            \
  X(Scroll, "on_scroll", TargetNone)                                \
  X(StatusChange, "on_status_change", TargetText)                   \
  X(Hello, "on_hello", TargetNone)                                  \
  X(Goodbye, "on_goodbye", TargetNone)                              \
  X(Ping, "on_ping", TargetNone)                                    \
  X(Receive, "on_receive", TargetText)                              \
  X(DesktopConnect, "on_desktop_connect", LayerNone)                \
  X(DesktopDisconnect, "on_desktop_disconnect", LayerNone)          \
  X(SessionLock, "on_session_lock", LayerNone)                      \
  X(SessionUnlock, "on_session_unlock", LayerNone)                  \
  X(WebRequest, "on_web_request", TargetRequest)

// Values count up from 0 in list order: CollisionEnd is 0, CollisionStart 1 and WebRequest, the
// last of the 102, is 101. Inserting a row shifts every id after it, and all of them must fit in a
// uint8_t.
enum class PosterId : uint8_t {
// Takes just the name from each row; the handler and the shape are dropped here and used by the
// table below.
#define QUARIX_POSTER_ID(name, handler, shape) name,
  QUARIX_EVENT_POSTERS(QUARIX_POSTER_ID)
#undef QUARIX_POSTER_ID
};

// One line of the table: everything post needs to know about a poster apart from the arguments of
// the call.
struct PosterRow {
  // Repeats the row's own index, which lets the order of the table be checked at compile time.
  PosterId id;
  const char* operation;  // "postMouseClickTo"
  // Derived from the handler name, so a plain poster and its To partner, such as MouseClick and
  // MouseClickTo, share one kind and differ only in aim and parameters.
  int32_t kind;
  // Decides the aim at run time through posterAimOf, and the operation's signature at compile time
  // through the macros.
  PosterShape shape;
};

// The row X(MouseClickTo, "on_mouse_click", TargetPoint) becomes {PosterId::MouseClickTo,
// "postMouseClickTo", eventKindOf("on_mouse_click"), PosterShape::TargetPoint}. The table is
// constexpr, so the kinds are worked out by the compiler and not looked up on each post.
inline constexpr PosterRow kPosterTable[] = {
#define QUARIX_POSTER_ROW(name, handler, shapeName) \
  {PosterId::name, "post" #name, eventKindOf(handler), PosterShape::shapeName},
    QUARIX_EVENT_POSTERS(QUARIX_POSTER_ROW)
#undef QUARIX_POSTER_ROW
};
// Also the upper bound for ids: post refuses an id equal to it or above.
inline constexpr size_t kPosterCount = sizeof(kPosterTable) / sizeof(kPosterTable[0]);
// Adding or removing a row means changing this number too, which keeps a change to the list from
// passing unnoticed.
static_assert(kPosterCount == 102);

// Tells from the shape alone who receives the event; Key is the one shape that can reach two
// receivers.
PosterAim posterAimOf(PosterShape shape);

// Every value a poster may carry; each shape reads its own fields.
struct PosterArguments {
  // The argument macros use designated initializers, which C++ accepts only in the order of
  // declaration. Moving a field here therefore means reordering those macros as well. Fields an
  // initializer leaves out keep the defaults given here.
  int32_t x = 0, y = 0, buttons = 0, delta = 0, device = 0;
  int32_t width = 0, height = 0, id = 0, gesture = 0;
  int32_t key = 0, modifiers = 0, done = 0, total = 0;
  float pressure = 0.0f;
  // Views, not copies: the characters belong to the caller and have to stay valid until post
  // returns.
  std::string_view format, text;
  // Read for web events, where it is the second script object beside the target.
  const ScriptObject* request = nullptr;
};

// The formatted posters' text buffer, terminator included.
inline constexpr size_t kFormattedEventTextSize = 4096;

// Keeps no state of its own beyond the references it was built with, so the queue and the focus
// capture must outlive it. The current focus object is asked for at each key post and not
// remembered between calls.
class EventPosters {
public:
  // space maps pointer coordinates into 2-D targets (null: never mapped).
  EventPosters(EventQueue& queue, const FocusCapture& focus, EventTargetSpace* space)
      : queue_(queue), focus_(focus), space_(space) {}

  // Builds the event(s) of the row and queues them; the target is ignored
  // for rows aimed at the layer. True when every event was queued.
  bool post(PosterId id, const ScriptObject* target, const PosterArguments& arguments = {});

  // The formatted posters (Error, FatalError): printf rules, the text cut to
  // fit kFormattedEventTextSize.
  bool postFormatted(PosterId id, const ScriptObject* target, const char* format, va_list arguments)
      __attribute__((format(printf, 4, 0)));
  // The attribute's positions count the implicit this as 1, so format is 3 and the first variable
  // argument is 4. postFormatted has 0 as its last number because the contents of a va_list cannot
  // be checked at compile time.
  bool postError(const ScriptObject* target, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool postFatalError(const ScriptObject* target, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // The message hub's delivery: an on_receive aimed at the layer.
  bool onMessage(std::string_view text) { return post(PosterId::Receive, nullptr, {.text = text}); }

private:
  // Builds and queues exactly one event for exactly the target given; choosing that target is left
  // to post.
  bool postOne(const PosterRow& row, const ScriptObject* target, const PosterArguments& arguments);

  EventQueue& queue_;
  const FocusCapture& focus_;
  // Handed to mouse, raw mouse, pen and touch events as they are built; the other classes do not
  // receive it.
  EventTargetSpace* space_;
};

// The id must be below kPosterCount, because the table is indexed without a check.
const PosterRow& posterRow(PosterId id);

// The layer's named poster operations, generated from the list:
//   #define DECLARE(Name, handler, shape) virtual QUARIX_POSTER_DECLARATION(Name, shape)
//   QUARIX_EVENT_POSTERS(DECLARE)                           // in the class
//   #define DEFINE(Name, handler, shape) QUARIX_POSTER_DEFINITION(Layer, posters_, Name, shape)
//   QUARIX_EVENT_POSTERS(DEFINE)                            // in a source file
// where posters_ is the class's EventPosters. Each forwards to post (the two
// formatted ones to postFormatted).
#define QUARIX_POSTER_DECLARATION(Name, shape) bool post##Name(QUARIX_POSTER_PARAMETERS_##shape);
// For Progress with Layer and posters_ this gives bool Layer::postProgress(const ScriptObject*
// target, int32_t done, int32_t total) with the body return posters_.post(PosterId::Progress,
// target, {.done = done, .total = total}). The pasted BODY name expands to the name of a body
// macro, which then picks up the parenthesized arguments that follow it.
#define QUARIX_POSTER_DEFINITION(Class, member, Name, shape) \
  bool Class::post##Name(QUARIX_POSTER_PARAMETERS_##shape) { QUARIX_POSTER_BODY_##shape(member, Name, shape) }

// The argument list is pasted together inside the body and not handed in as a macro argument,
// since braces do not shield commas from the preprocessor and an initializer with two fields would
// be split.
#define QUARIX_POSTER_PLAIN_BODY(member, Name, shape) \
  return member.post(::quarix::PosterId::Name, QUARIX_POSTER_ARGUMENTS_##shape);
// Relies on the parameter names target and format from the TargetFormat list. The result is stored
// first so that va_end runs before the return.
#define QUARIX_POSTER_FORMAT_BODY(member, Name, shape)                                  \
  va_list arguments;                                                                    \
  va_start(arguments, format);                                                          \
  const bool queued = member.postFormatted(::quarix::PosterId::Name, target, format, arguments); \
  va_end(arguments);                                                                    \
  return queued;
// Each shape maps to one of the two bodies. These are object-like macros, so the arguments written
// after the pasted name go on to the body macro itself.
#define QUARIX_POSTER_BODY_TargetNone QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_LayerNone QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_TargetText QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_TargetProgress QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_Key QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_LayerPoint QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_TargetPoint QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_LayerWheel QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_TargetWheel QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_LayerDrop QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_TargetDrop QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_LayerPen QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_LayerPenPressure QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_LayerPenGesture QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_LayerRaw QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_LayerRawWheel QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_LayerTouch QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_TargetTouch QUARIX_POSTER_PLAIN_BODY
#define QUARIX_POSTER_BODY_TargetRequest QUARIX_POSTER_PLAIN_BODY
// The one shape with variable arguments; they cannot be packed into an initializer, so it takes
// the va_list body and has no ARGUMENTS macro.
#define QUARIX_POSTER_BODY_TargetFormat QUARIX_POSTER_FORMAT_BODY

// format is a plain pointer and not a std::string reference like the other texts, because va_start
// does not allow a reference as the last named parameter.
#define QUARIX_POSTER_PARAMETERS_TargetFormat const ::quarix::ScriptObject* target, const char* format, ...
#define QUARIX_POSTER_PARAMETERS_TargetNone const ::quarix::ScriptObject* target
// The empty braces make a PosterArguments with every field at its default.
#define QUARIX_POSTER_ARGUMENTS_TargetNone target, {}
#define QUARIX_POSTER_PARAMETERS_LayerNone
// The parameter list above is empty, so postQuit() takes nothing; the null target stands for the
// layer.
#define QUARIX_POSTER_ARGUMENTS_LayerNone nullptr, {}
#define QUARIX_POSTER_PARAMETERS_TargetText const ::quarix::ScriptObject* target, const std::string& text
// The std::string converts to a view here, without a copy at this step.
#define QUARIX_POSTER_ARGUMENTS_TargetText target, {.text = text}
#define QUARIX_POSTER_PARAMETERS_TargetProgress const ::quarix::ScriptObject* target, int32_t done, int32_t total
// Example: postProgress(target, 3, 10) sends done 3 and total 10, and buildEvent copies both into
// the progress event.
#define QUARIX_POSTER_ARGUMENTS_TargetProgress target, {.done = done, .total = total}
#define QUARIX_POSTER_PARAMETERS_Key int32_t key, int32_t modifiers
// No target is passed because post looks up the focus object itself and ignores this argument for
// Key rows.
#define QUARIX_POSTER_ARGUMENTS_Key nullptr, {.key = key, .modifiers = modifiers}
#define QUARIX_POSTER_PARAMETERS_LayerPoint int32_t x, int32_t y, int32_t buttons
// The Layer shapes pass a null target and the Target shapes their own; otherwise the two lists of
// a pair fill the same fields.
#define QUARIX_POSTER_ARGUMENTS_LayerPoint nullptr, {.x = x, .y = y, .buttons = buttons}
#define QUARIX_POSTER_PARAMETERS_TargetPoint const ::quarix::ScriptObject* target, int32_t x, int32_t y, int32_t buttons
#define QUARIX_POSTER_ARGUMENTS_TargetPoint target, {.x = x, .y = y, .buttons = buttons}
#define QUARIX_POSTER_PARAMETERS_LayerWheel int32_t x, int32_t y, int32_t buttons, int32_t delta
// Vertical and horizontal wheel posters both use delta; only the kind of the row tells them apart.
#define QUARIX_POSTER_ARGUMENTS_LayerWheel nullptr, {.x = x, .y = y, .buttons = buttons, .delta = delta}
#define QUARIX_POSTER_PARAMETERS_TargetWheel \
  const ::quarix::ScriptObject* target, int32_t x, int32_t y, int32_t buttons, int32_t delta
#define QUARIX_POSTER_ARGUMENTS_TargetWheel target, {.x = x, .y = y, .buttons = buttons, .delta = delta}
#define QUARIX_POSTER_PARAMETERS_LayerDrop int32_t x, int32_t y, const std::string& format, const std::string& text
// format here is the dropped data's format, carried as text, and has nothing to do with printf
// rules.
#define QUARIX_POSTER_ARGUMENTS_LayerDrop nullptr, {.x = x, .y = y, .format = format, .text = text}
#define QUARIX_POSTER_PARAMETERS_TargetDrop \
  const ::quarix::ScriptObject* target, int32_t x, int32_t y, const std::string& format, const std::string& text
#define QUARIX_POSTER_ARGUMENTS_TargetDrop target, {.x = x, .y = y, .format = format, .text = text}
#define QUARIX_POSTER_PARAMETERS_LayerPen int32_t x, int32_t y
// Pressure and gesture stay at 0 for the pen posters that do not take them.
#define QUARIX_POSTER_ARGUMENTS_LayerPen nullptr, {.x = x, .y = y}
#define QUARIX_POSTER_PARAMETERS_LayerPenPressure int32_t x, int32_t y, float pressure
// Fills pressure and leaves gesture at 0; the gesture shape below does the reverse, and both build
// the same pen event class.
#define QUARIX_POSTER_ARGUMENTS_LayerPenPressure nullptr, {.x = x, .y = y, .pressure = pressure}
#define QUARIX_POSTER_PARAMETERS_LayerPenGesture int32_t x, int32_t y, int32_t gesture
#define QUARIX_POSTER_ARGUMENTS_LayerPenGesture nullptr, {.x = x, .y = y, .gesture = gesture}
#define QUARIX_POSTER_PARAMETERS_LayerRaw int32_t x, int32_t y, int32_t buttons, int32_t device
// delta stays 0, so button and move events of a raw mouse share one event class with its wheel.
#define QUARIX_POSTER_ARGUMENTS_LayerRaw nullptr, {.x = x, .y = y, .buttons = buttons, .device = device}
#define QUARIX_POSTER_PARAMETERS_LayerRawWheel int32_t x, int32_t y, int32_t buttons, int32_t device, int32_t delta
// The operation takes device before delta, but the initializer names delta first to follow the
// field order of PosterArguments. Names bind the values, so neither is swapped.
#define QUARIX_POSTER_ARGUMENTS_LayerRawWheel \
  nullptr, {.x = x, .y = y, .buttons = buttons, .delta = delta, .device = device}
#define QUARIX_POSTER_PARAMETERS_LayerTouch int32_t x, int32_t y, int32_t width, int32_t height, int32_t id
// id is the touch's number from the caller, unrelated to the PosterId passed beside it.
#define QUARIX_POSTER_ARGUMENTS_LayerTouch nullptr, {.x = x, .y = y, .width = width, .height = height, .id = id}
#define QUARIX_POSTER_PARAMETERS_TargetTouch \
  const ::quarix::ScriptObject* target, int32_t x, int32_t y, int32_t width, int32_t height, int32_t id
#define QUARIX_POSTER_ARGUMENTS_TargetTouch target, {.x = x, .y = y, .width = width, .height = height, .id = id}
#define QUARIX_POSTER_PARAMETERS_TargetRequest \
  const ::quarix::ScriptObject* target, const ::quarix::ScriptObject* request
// Both objects go into the event, so the queue can hold the request as well as the target until
// delivery.
#define QUARIX_POSTER_ARGUMENTS_TargetRequest target, {.request = request}

}  // namespace quarix
