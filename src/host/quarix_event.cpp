/*
 * Turns platform input into script handler calls in two stages. On construction, pointer, pen and
 * touch events move their window coordinates into the target's local space by inverting its
 * transform, and keep the window values when that cannot be done. On dispatch, the event's kind
 * selects both the handler name and a payload shape, and the subclass appends the values that
 * shape calls for. Kinds are stored unchecked, so the table lookups do their own range checks.
 */
#include "host/quarix_event.h"

#include <atomic>
#include <cmath>

#include "objects/values/matrix_ops.h"

namespace quarix {

namespace {

using enum PayloadShape;

// The handler's parameters after the target, indexed by kind.
constexpr std::array<PayloadShape, kEventKindCount> kPayloadShapes = {
    None, None, None, None, None,                                  // 0..4
    None, None, PointButtons, PointButtons, None,                  // 5..9
    PointButtons, Text, Text, Drop, Text,                          // 10..14
    Text, Text, None, None, None,                                  // 15..19
    None, None, None, None, Key,                                   // 20..24
    Key, Key, Key, None, None,                                     // 25..29
    None, None, None, PointButtons, PointButtons,                  // 30..34
    PointButtons, PointButtons, PointButtons, PointButtons, PointButtonsDelta,  // 35..39
    None, PointButtons, PointButtons, PointButtonsDelta, None,     // 40..44
    None, PointButtons, PenPoint, PenPressure, PenPoint,           // 45..49
    PenGesture, PenPressure, PenPoint, PenPoint, PenPoint,         // 50..54
    None, Progress, None, RawPoint, RawPoint,                      // 55..59
    RawPoint, RawPointDelta, Text, None, None,                     // 60..64
    None, None, None, Text, None,                                  // 65..69
    None, Text, Touch, Touch, Touch,                               // 70..74
    Touch, None, None, Text, None,                                 // 75..79
    None, None, None, Request,                                     // 80..83
};

// Both kinds carry no payload, so their shape cannot tell eventClassOf that they belong to the
// mouse.
constexpr int32_t kDragLeave = eventKindOf("on_drag_leave");
constexpr int32_t kMouseLeave = eventKindOf("on_mouse_leave");

std::atomic<uint64_t> eventsAllocated{0};
std::atomic<uint64_t> eventsFreed{0};

// The inverse of the affine part of view · world (view may be null);
// false when the transform is singular or anything comes out non-finite.
bool invertTransform(const Mat4* view, const Mat4& world, Mat4& inverse) {
  Mat4 transform = world;
  if (view != nullptr) {
    Mat4 viewCopy = *view;
    Mat4 worldCopy = world;
    mat4::product(viewCopy, worldCopy, transform);
  }
  mat4::inverseAffine(transform, inverse);
  // Elements 3, 7, 11 and 15 lie outside the affine part and are not tested. One infinity or NaN
  // among the other twelve rejects the whole inverse.
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}) {
    if (!std::isfinite(inverse.m[i])) return false;
  }
  return true;
}

// Truncation toward zero, refused when the value has no int32.
bool truncateToInt32(float value, int32_t& out) {
  // The test must come before the cast, since converting a NaN or out-of-range float to int32 is
  // undefined. -3.7 passes and gives -3; 2147483648.0 is refused and leaves out untouched.
  if (!std::isfinite(value) || value <= -2147483649.0f || value >= 2147483648.0f) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// A direction skips the translation. If the inverse only shifts by (-100, -50), the input (130,
// 70) becomes (30, 20) as a point but stays (130, 70) as a direction.
Vec3 applyExact(const Mat4& inverse, float x, float y, bool asDirection) {
  Vec3 v{x, y, 0.0f};
  if (asDirection) {
    mat4::transformVector(inverse, v);
  } else {
    mat4::transformPoint(inverse, v);
  }
  return v;
}

LocalPoint apply(const Mat4& inverse, float x, float y, bool asDirection) {
  const Vec3 v = applyExact(inverse, x, y, asDirection);
  LocalPoint point{false, 0, 0};
  // When y fails, x may already hold a converted value, so callers must test valid before using
  // either.
  point.valid = truncateToInt32(v.x, point.x) && truncateToInt32(v.y, point.y);
  return point;
}

// The inverse of the target's transform when the target is a 2-D object.
bool targetInverse(const ScriptObject* target, EventTargetSpace* space, bool withView, Mat4& inverse) {
  if (target == nullptr || space == nullptr || !space->isObject2d(*target)) return false;
  const Mat4* world = space->worldMatrix(*target);
  const Mat4* view = withView ? space->viewMatrix(*target) : nullptr;
  // A view that was asked for but is missing fails the mapping instead of falling back to world
  // alone. Without withView the null view is expected, and only world is inverted.
  if (world == nullptr || (withView && view == nullptr)) return false;
  return invertTransform(view, *world, inverse);
}

// x and y are input and output. They change together or not at all, so any failure leaves a usable
// window point.
void mapPoint(const ScriptObject* target, EventTargetSpace* space, bool withView, int32_t& x, int32_t& y) {
  Mat4 inverse{};
  if (!targetInverse(target, space, withView, inverse)) return;
  const LocalPoint local = apply(inverse, static_cast<float>(x), static_cast<float>(y), false);
  if (!local.valid) return;
  x = local.x;
  y = local.y;
}

}  // namespace

// A kind outside the table counts as having no payload, which also makes eventClassOf report it as
// System.
PayloadShape payloadShapeOf(int32_t kind) {
  if (kind < 0 || kind >= kEventKindCount) return None;
  return kPayloadShapes[kind];
}

EventClass eventClassOf(int32_t kind) {
  // This must precede the switch: on_mouse_leave is kind 40 with shape None, which the switch
  // would class as System.
  if (kind == kDragLeave || kind == kMouseLeave) return EventClass::Mouse;
  switch (payloadShapeOf(kind)) {
    case PointButtons:
    case PointButtonsDelta: return EventClass::Mouse;
    case RawPoint:
    case RawPointDelta: return EventClass::RawMouse;
    case PenPoint:
    case PenPressure:
    case PenGesture: return EventClass::Pen;
    case Touch: return EventClass::Touch;
    case Key: return EventClass::Keyboard;
    case Drop: return EventClass::Drop;
    case Progress: return EventClass::Progress;
    case Request: return EventClass::Web;
    case None:
    case Text: return EventClass::System;
  }
  return EventClass::System;
}

// With a world that scales by 2 and then moves by (100, 50), the point (130, 71) gives (15, 10),
// the y of 10.5 being truncated. As a direction it gives (65, 35).
LocalPoint mapToLocalSpace(const Mat4* view, const Mat4& world, float x, float y, bool asDirection) {
  Mat4 inverse{};
  if (!invertTransform(view, world, inverse)) return {false, 0, 0};
  return apply(inverse, x, y, asDirection);
}

// Writes local only on success. There is no int32 range limit here, and fractions survive, so a y
// of 10.5 stays 10.5.
bool mapToLocalSpaceExact(const Mat4* view, const Mat4& world, float x, float y, bool asDirection, Vec2& local) {
  Mat4 inverse{};
  if (!invertTransform(view, world, inverse)) return false;
  const Vec3 v = applyExact(inverse, x, y, asDirection);
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
  local = {v.x, v.y};
  return true;
}

// The two loads are not one snapshot, so live is exact only while no other thread creates or
// destroys events. The signed cast lets a difference such as 5 - 6 read as -1.
EventCounts eventCounts() {
  const uint64_t allocated = eventsAllocated.load();
  const uint64_t freed = eventsFreed.load();
  return {allocated, freed, static_cast<int64_t>(allocated - freed)};
}

QuarixEvent::QuarixEvent(int32_t kind, const ScriptObject* target) : kind_(kind), target_(target) {
  // Relaxed order is enough because the counter publishes no other data.
  eventsAllocated.fetch_add(1, std::memory_order_relaxed);
}

QuarixEvent::~QuarixEvent() { eventsFreed.fetch_add(1, std::memory_order_relaxed); }

void QuarixEvent::dispatch(HandlerInvoker& invoker) const {
  if (kind_ < 0 || kind_ >= kEventKindCount) return;
  // Six slots hold the target plus the longest payload of five. The appendPayload overrides do not
  // check bounds, so a longer shape needs a larger kMaxArguments.
  std::array<HandlerArgument, kMaxArguments> arguments{};
  size_t count = 0;
  if (target_ != nullptr) arguments[count++] = HandlerArgument::ofObject(target_);
  count = appendPayload(arguments, count);
  // The span covers a local array, and its texts point into this event, so neither may be kept
  // after the call returns.
  invoker.invokeHandler(kHandlerNames[kind_], std::span<const HandlerArgument>(arguments.data(), count));
}

QuarixMouseEvent::QuarixMouseEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y, int32_t buttons,
                                   int32_t delta, EventTargetSpace* space)
    : QuarixEvent(kind, target), x(x), y(y), buttons(buttons), delta(delta) {
  // The parameters hide the members of the same name; without this-> the mapped point would be
  // lost.
  mapPoint(target, space, true, this->x, this->y);
}

size_t QuarixMouseEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  const PayloadShape shape = payloadShapeOf(kind());
  // A kind of another shape, such as on_mouse_leave, adds nothing, and its handler gets just the
  // target.
  if (shape != PointButtons && shape != PointButtonsDelta) return n;
  a[n++] = HandlerArgument::ofInt32(x);
  a[n++] = HandlerArgument::ofInt32(y);
  a[n++] = HandlerArgument::ofInt32(buttons);
  if (shape == PointButtonsDelta) a[n++] = HandlerArgument::ofInt32(delta);
  return n;
}

QuarixRawMouseEvent::QuarixRawMouseEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y,
                                         int32_t buttons, int32_t device, int32_t delta, EventTargetSpace* space)
    : QuarixMouseEvent(kind, target, x, y, buttons, delta, space), device(device) {}

// Replaces the base payload rather than extending it, because the base rejects raw shapes. The
// device comes before the delta, so on_raw_mouse_wheel passes x, y, buttons, device, delta.
size_t QuarixRawMouseEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  const PayloadShape shape = payloadShapeOf(kind());
  if (shape != RawPoint && shape != RawPointDelta) return n;
  a[n++] = HandlerArgument::ofInt32(x);
  a[n++] = HandlerArgument::ofInt32(y);
  a[n++] = HandlerArgument::ofInt32(buttons);
  a[n++] = HandlerArgument::ofInt32(device);
  if (shape == RawPointDelta) a[n++] = HandlerArgument::ofInt32(delta);
  return n;
}

QuarixPenEvent::QuarixPenEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y, float pressure,
                               int32_t gesture, EventTargetSpace* space)
    : QuarixEvent(kind, target), x(x), y(y), pressure(pressure), gesture(gesture) {
  // Passing false leaves the view matrix out, unlike mouse events.
  mapPoint(target, space, false, this->x, this->y);
}

size_t QuarixPenEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  const PayloadShape shape = payloadShapeOf(kind());
  if (shape != PenPoint && shape != PenPressure && shape != PenGesture) return n;
  a[n++] = HandlerArgument::ofInt32(x);
  a[n++] = HandlerArgument::ofInt32(y);
  // Pressure and gesture are stored for any pen kind but sent only for the shape that names them.
  if (shape == PenPressure) a[n++] = HandlerArgument::ofReal32(pressure);
  if (shape == PenGesture) a[n++] = HandlerArgument::ofInt32(gesture);
  return n;
}

QuarixTouchEvent::QuarixTouchEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y, int32_t width,
                                   int32_t height, int32_t id, EventTargetSpace* space)
    : QuarixEvent(kind, target), x(x), y(y), width(width), height(height), id(id) {
  Mat4 inverse{};
  if (!targetInverse(target, space, false, inverse)) return;
  const LocalPoint point = apply(inverse, static_cast<float>(x), static_cast<float>(y), false);
  // The size maps as a direction so that the target's position does not distort it. With scale 2
  // and a move by (100, 50), 40 x 20 becomes 20 x 10; as a point it would become (-30, -15).
  const LocalPoint size = apply(inverse, static_cast<float>(width), static_cast<float>(height), true);
  // Point and size fall back separately, so one may be local while the other keeps its window
  // values.
  if (point.valid) {
    this->x = point.x;
    this->y = point.y;
  }
  if (size.valid) {
    this->width = size.x;
    this->height = size.y;
  }
}

size_t QuarixTouchEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  if (payloadShapeOf(kind()) != Touch) return n;
  // With a target this fills all six argument slots.
  for (int32_t value : {x, y, width, height, id}) a[n++] = HandlerArgument::ofInt32(value);
  return n;
}

size_t QuarixKeyboardEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  if (payloadShapeOf(kind()) != Key) return n;
  a[n++] = HandlerArgument::ofInt32(key);
  a[n++] = HandlerArgument::ofInt32(modifiers);
  return n;
}

size_t QuarixSystemEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  if (payloadShapeOf(kind()) != Text) return n;
  // The pointer refers to the event's own string, so the event must outlive the handler call.
  a[n++] = HandlerArgument::ofText(text.c_str());
  return n;
}

// Both texts point into the event's members, and the format precedes the text in the handler's
// parameters.
size_t QuarixDropEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  if (payloadShapeOf(kind()) != Drop) return n;
  a[n++] = HandlerArgument::ofInt32(x);
  a[n++] = HandlerArgument::ofInt32(y);
  a[n++] = HandlerArgument::ofText(format.c_str());
  a[n++] = HandlerArgument::ofText(text.c_str());
  return n;
}

size_t QuarixProgressEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  if (payloadShapeOf(kind()) != Progress) return n;
  a[n++] = HandlerArgument::ofInt32(done);
  a[n++] = HandlerArgument::ofInt32(total);
  return n;
}

size_t QuarixWebEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  if (payloadShapeOf(kind()) != Request) return n;
  // A null request still takes up an argument. heldObject returns this same pointer, so whoever
  // queues the event can keep the request alive until here.
  a[n++] = HandlerArgument::ofObject(request);
  return n;
}

}  // namespace quarix
