/*
 * Turns a poster id and a bundle of arguments into one or two queued events. post checks the id,
 * finds its row and lets the row's shape decide the aim; postOne then has buildEvent choose the
 * event class from the row's kind and passes the result to the queue. The formatted posters first
 * print into a local buffer and then take the same path with the text as their argument.
 */
#include "host/event_posters.h"

#include <cstdio>

#include "host/focus_capture.h"
#include "support/log.h"

namespace quarix {

namespace {

// Compares each row's id with its position, so a table out of step with the enum stops the build
// instead of posting the wrong kind.
constexpr bool tableFollowsIds() {
  for (size_t i = 0; i < kPosterCount; ++i) {
    if (static_cast<size_t>(kPosterTable[i].id) != i) return false;
  }
  return true;
}
static_assert(tableFollowsIds());

// The event class of the row's kind, its payload from the arguments.
std::unique_ptr<QuarixEvent> buildEvent(int32_t kind, const ScriptObject* target, const PosterArguments& a,
                                        EventTargetSpace* space) {
  // Only the fields the chosen class needs are read; the others keep their zero defaults.
  switch (eventClassOf(kind)) {
    case EventClass::Mouse:
      return std::make_unique<QuarixMouseEvent>(kind, target, a.x, a.y, a.buttons, a.delta, space);
    case EventClass::RawMouse:
      return std::make_unique<QuarixRawMouseEvent>(kind, target, a.x, a.y, a.buttons, a.device, a.delta, space);
    case EventClass::Pen:
      return std::make_unique<QuarixPenEvent>(kind, target, a.x, a.y, a.pressure, a.gesture, space);
    case EventClass::Touch:
      return std::make_unique<QuarixTouchEvent>(kind, target, a.x, a.y, a.width, a.height, a.id, space);
    case EventClass::Keyboard: {
      auto event = std::make_unique<QuarixKeyboardEvent>(kind, target);
      event->key = a.key;
      event->modifiers = a.modifiers;
      return event;
    }
    case EventClass::Drop:
      return std::make_unique<QuarixDropEvent>(kind, target, a.x, a.y, a.format, a.text);
    case EventClass::Progress: {
      auto event = std::make_unique<QuarixProgressEvent>(kind, target);
      event->done = a.done;
      event->total = a.total;
      return event;
    }
    case EventClass::Web: {
      auto event = std::make_unique<QuarixWebEvent>(kind, target);
      event->request = a.request;
      return event;
    }
    // Leaves the switch for the shared return below, which also serves as the result for a class
    // without a case.
    case EventClass::System:
      break;
  }
  return std::make_unique<QuarixSystemEvent>(kind, target, a.text);
}

}  // namespace

PosterAim posterAimOf(PosterShape shape) {
  switch (shape) {
    case PosterShape::Key: return PosterAim::FocusThenLayer;
    case PosterShape::LayerNone:
    case PosterShape::LayerPoint:
    case PosterShape::LayerWheel:
    case PosterShape::LayerDrop:
    case PosterShape::LayerPen:
    case PosterShape::LayerPenPressure:
    case PosterShape::LayerPenGesture:
    case PosterShape::LayerRaw:
    case PosterShape::LayerRawWheel:
    case PosterShape::LayerTouch: return PosterAim::Layer;
    // A new layer-aimed shape needs its own case above, or its events go to the target argument.
    default: return PosterAim::Target;
  }
}

// Indexes without a range check; post tests the id before it calls this.
const PosterRow& posterRow(PosterId id) { return kPosterTable[static_cast<size_t>(id)]; }

bool EventPosters::postOne(const PosterRow& row, const ScriptObject* target, const PosterArguments& arguments) {
  return queue_.postEvent(buildEvent(row.kind, target, arguments, space_));
}

bool EventPosters::post(PosterId id, const ScriptObject* target, const PosterArguments& arguments) {
  if (static_cast<size_t>(id) >= kPosterCount) {
    logPrintf(kLogWarning, "EventPosters::post: unknown poster %d.", static_cast<int>(id));
    return false;
  }
  const PosterRow& row = posterRow(id);
  switch (posterAimOf(row.shape)) {
    case PosterAim::Target: return postOne(row, target, arguments);
    case PosterAim::Layer: return postOne(row, nullptr, arguments);
    case PosterAim::FocusThenLayer: {
      // Stays true without a focus object, so the result then rests on the layer's event alone.
      bool queued = true;
      if (const ScriptObject* focus = focus_.focusObject()) queued = postOne(row, focus, arguments);
      // postOne stands left of && so that the layer's event is queued even when the focus object's
      // was not; the result is still false in that case.
      return postOne(row, nullptr, arguments) && queued;
    }
  }
  return false;
}

bool EventPosters::postFormatted(PosterId id, const ScriptObject* target, const char* format, va_list arguments) {
  if (format == nullptr) {
    logPrintf(kLogWarning, "%s: null format.", posterRow(id).operation);
    return false;
  }
  char text[kFormattedEventTextSize];
  // vsnprintf always terminates inside the buffer; a longer text is cut.
  if (std::vsnprintf(text, sizeof text, format, arguments) < 0) text[0] = '\0';
  return post(id, target, {.text = text});
}

bool EventPosters::postError(const ScriptObject* target, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const bool queued = postFormatted(PosterId::Error, target, format, arguments);
  // va_end has to run before the return, hence the stored result.
  va_end(arguments);
  return queued;
}

bool EventPosters::postFatalError(const ScriptObject* target, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const bool queued = postFormatted(PosterId::FatalError, target, format, arguments);
  va_end(arguments);
  return queued;
}

}  // namespace quarix
