#include "host/quarix_event.h"

#include <atomic>
#include <cmath>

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

constexpr int32_t kDragLeave = eventKindOf("on_drag_leave");
constexpr int32_t kMouseLeave = eventKindOf("on_mouse_leave");

std::atomic<uint64_t> eventsAllocated{0};
std::atomic<uint64_t> eventsFreed{0};

// Element (row, column) of a column-major matrix.
constexpr int at(int row, int column) { return 4 * column + row; }

struct Affine {
  float m[16];
};

Affine multiply(const Mat4Layout& a, const Mat4Layout& b) {
  Affine out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[at(r, k)] * b.m[at(k, c)];
      out.m[at(r, c)] = sum;
    }
  }
  return out;
}

// The inverse of the affine part (upper 3x3 and translation); false when the
// 3x3 part is singular or anything comes out non-finite.
bool invertAffine(const Affine& in, Affine& out) {
  const float* m = in.m;
  const float c00 = m[at(1, 1)] * m[at(2, 2)] - m[at(1, 2)] * m[at(2, 1)];
  const float c01 = m[at(1, 2)] * m[at(2, 0)] - m[at(1, 0)] * m[at(2, 2)];
  const float c02 = m[at(1, 0)] * m[at(2, 1)] - m[at(1, 1)] * m[at(2, 0)];
  const float determinant = m[at(0, 0)] * c00 + m[at(0, 1)] * c01 + m[at(0, 2)] * c02;
  if (determinant == 0.0f || !std::isfinite(determinant)) return false;
  const float s = 1.0f / determinant;
  float* o = out.m;
  o[at(0, 0)] = c00 * s;
  o[at(1, 0)] = c01 * s;
  o[at(2, 0)] = c02 * s;
  o[at(0, 1)] = (m[at(0, 2)] * m[at(2, 1)] - m[at(0, 1)] * m[at(2, 2)]) * s;
  o[at(1, 1)] = (m[at(0, 0)] * m[at(2, 2)] - m[at(0, 2)] * m[at(2, 0)]) * s;
  o[at(2, 1)] = (m[at(0, 1)] * m[at(2, 0)] - m[at(0, 0)] * m[at(2, 1)]) * s;
  o[at(0, 2)] = (m[at(0, 1)] * m[at(1, 2)] - m[at(0, 2)] * m[at(1, 1)]) * s;
  o[at(1, 2)] = (m[at(0, 2)] * m[at(1, 0)] - m[at(0, 0)] * m[at(1, 2)]) * s;
  o[at(2, 2)] = (m[at(0, 0)] * m[at(1, 1)] - m[at(0, 1)] * m[at(1, 0)]) * s;
  for (int r = 0; r < 3; ++r) {
    o[at(r, 3)] = -(o[at(r, 0)] * m[12] + o[at(r, 1)] * m[13] + o[at(r, 2)] * m[14]);
  }
  o[3] = o[7] = o[11] = 0.0f;
  o[15] = 1.0f;
  for (float element : out.m) {
    if (!std::isfinite(element)) return false;
  }
  return true;
}

// Truncation toward zero, refused when the value has no int32.
bool truncateToInt32(float value, int32_t& out) {
  if (!std::isfinite(value) || value <= -2147483649.0f || value >= 2147483648.0f) return false;
  out = static_cast<int32_t>(value);
  return true;
}

LocalPoint apply(const Affine& inverse, float x, float y, bool asDirection) {
  const float* o = inverse.m;
  float lx = o[at(0, 0)] * x + o[at(0, 1)] * y;
  float ly = o[at(1, 0)] * x + o[at(1, 1)] * y;
  if (!asDirection) {
    lx += o[12];
    ly += o[13];
  }
  LocalPoint point{false, 0, 0};
  point.valid = truncateToInt32(lx, point.x) && truncateToInt32(ly, point.y);
  return point;
}

// The inverse of the target's transform when the target is a 2-D object.
bool targetInverse(const ScriptObject* target, EventTargetSpace* space, bool withView, Affine& inverse) {
  if (target == nullptr || space == nullptr || !space->isObject2d(*target)) return false;
  const Mat4Layout& world = space->worldMatrix(*target);
  Affine transform{};
  if (withView) {
    transform = multiply(space->viewMatrix(*target), world);
  } else {
    for (int i = 0; i < 16; ++i) transform.m[i] = world.m[i];
  }
  return invertAffine(transform, inverse);
}

void mapPoint(const ScriptObject* target, EventTargetSpace* space, bool withView, int32_t& x, int32_t& y) {
  Affine inverse{};
  if (!targetInverse(target, space, withView, inverse)) return;
  const LocalPoint local = apply(inverse, static_cast<float>(x), static_cast<float>(y), false);
  if (!local.valid) return;
  x = local.x;
  y = local.y;
}

}  // namespace

PayloadShape payloadShapeOf(int32_t kind) {
  if (kind < 0 || kind >= kEventKindCount) return None;
  return kPayloadShapes[kind];
}

EventClass eventClassOf(int32_t kind) {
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

LocalPoint mapToLocalSpace(const Mat4Layout* view, const Mat4Layout& world, float x, float y, bool asDirection) {
  Affine transform{};
  if (view != nullptr) {
    transform = multiply(*view, world);
  } else {
    for (int i = 0; i < 16; ++i) transform.m[i] = world.m[i];
  }
  Affine inverse{};
  if (!invertAffine(transform, inverse)) return {false, 0, 0};
  return apply(inverse, x, y, asDirection);
}

EventCounts eventCounts() {
  const uint64_t allocated = eventsAllocated.load();
  const uint64_t freed = eventsFreed.load();
  return {allocated, freed, static_cast<int64_t>(allocated - freed)};
}

QuarixEvent::QuarixEvent(int32_t kind, const ScriptObject* target) : kind_(kind), target_(target) {
  eventsAllocated.fetch_add(1, std::memory_order_relaxed);
}

QuarixEvent::~QuarixEvent() { eventsFreed.fetch_add(1, std::memory_order_relaxed); }

void QuarixEvent::dispatch(HandlerInvoker& invoker) const {
  if (kind_ < 0 || kind_ >= kEventKindCount) return;
  std::array<HandlerArgument, kMaxArguments> arguments{};
  size_t count = 0;
  if (target_ != nullptr) arguments[count++] = HandlerArgument::ofObject(target_);
  count = appendPayload(arguments, count);
  invoker.invokeHandler(kHandlerNames[kind_], std::span<const HandlerArgument>(arguments.data(), count));
}

QuarixMouseEvent::QuarixMouseEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y, int32_t buttons,
                                   int32_t delta, EventTargetSpace* space)
    : QuarixEvent(kind, target), x(x), y(y), buttons(buttons), delta(delta) {
  mapPoint(target, space, true, this->x, this->y);
}

size_t QuarixMouseEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  const PayloadShape shape = payloadShapeOf(kind());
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
  mapPoint(target, space, false, this->x, this->y);
}

size_t QuarixPenEvent::appendPayload(std::array<HandlerArgument, kMaxArguments>& a, size_t n) const {
  const PayloadShape shape = payloadShapeOf(kind());
  if (shape != PenPoint && shape != PenPressure && shape != PenGesture) return n;
  a[n++] = HandlerArgument::ofInt32(x);
  a[n++] = HandlerArgument::ofInt32(y);
  if (shape == PenPressure) a[n++] = HandlerArgument::ofReal32(pressure);
  if (shape == PenGesture) a[n++] = HandlerArgument::ofInt32(gesture);
  return n;
}

QuarixTouchEvent::QuarixTouchEvent(int32_t kind, const ScriptObject* target, int32_t x, int32_t y, int32_t width,
                                   int32_t height, int32_t id, EventTargetSpace* space)
    : QuarixEvent(kind, target), x(x), y(y), width(width), height(height), id(id) {
  Affine inverse{};
  if (!targetInverse(target, space, false, inverse)) return;
  const LocalPoint point = apply(inverse, static_cast<float>(x), static_cast<float>(y), false);
  const LocalPoint size = apply(inverse, static_cast<float>(width), static_cast<float>(height), true);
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
  a[n++] = HandlerArgument::ofText(text.c_str());
  return n;
}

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
  a[n++] = HandlerArgument::ofObject(request);
  return n;
}

}  // namespace quarix
