/*
 * Delivers window and input events to the root layers the host visits. Each method queues its
 * events through RoutingLayer::post; without a host nothing happens. Layers that are not live are
 * skipped, except by toAllLayers and forgetDragHover. hit and move look up the objects under the
 * point, and move also maintains the layer's hover list for that kind, which leave and
 * forgetDragHover empty.
 */
#include "window/event_routing.h"

#include <algorithm>

namespace quarix {
namespace {

// Built from the same macro list as RoutedEvent, so an event's value is its index here.
constexpr const char* kHandlers[] = {
#define QUARIX_ROUTED_EVENT_NAME(Name, handler) handler,
    QUARIX_ROUTED_EVENTS(QUARIX_ROUTED_EVENT_NAME)
#undef QUARIX_ROUTED_EVENT_NAME
};

void* topmostWithHandler(RoutingLayer& layer, const std::vector<void*>& hits, RoutedEvent event) {
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
    if (layer.hasHandler(*it, event)) return *it;
  }
  return nullptr;
}

// The events of each hover kind, in HoverKind order.
struct HoverEvents {
  RoutedEvent move, enter, leave;
};

// Indexed by the value of HoverKind, so the rows must keep that enum's order.
constexpr HoverEvents kHoverEvents[] = {
    {RoutedEvent::MouseMove, RoutedEvent::MouseEnter, RoutedEvent::MouseLeave},
    {RoutedEvent::DragMove, RoutedEvent::DragEnter, RoutedEvent::DragLeave},
};

const HoverEvents& hoverEvents(HoverKind kind) { return kHoverEvents[static_cast<size_t>(kind)]; }

HoverList& hoverListOf(RoutingLayer& layer, HoverKind kind) {
  return kind == HoverKind::Drag ? layer.dragHoverList() : layer.hoverList();
}

bool contains(const HoverList& list, void* object) { return std::find(list.begin(), list.end(), object) != list.end(); }

void erase(HoverList& list, void* object) {
  auto it = std::find(list.begin(), list.end(), object);
  if (it != list.end()) list.erase(it);
}

}  // namespace

const char* routedEventHandler(RoutedEvent event) { return kHandlers[static_cast<size_t>(event)]; }

void EventRouter::toAllLayers(RoutedEvent event, const RoutedArguments& arguments) {
  if (host_ == nullptr) return;
  host_->forEachRootLayer([&](RoutingLayer& layer) { layer.post(nullptr, event, arguments); });
}

void EventRouter::keyToLiveLayers(RoutedEvent event, int32_t key, int32_t modifiers) {
  if (host_ == nullptr) return;
  RoutedArguments arguments;
  arguments.key = key;
  arguments.modifiers = modifiers;
  host_->forEachRootLayer([&](RoutingLayer& layer) {
    if (layer.isLive()) layer.post(nullptr, event, arguments);
  });
}

void EventRouter::hit(RoutedEvent event, const RoutedArguments& arguments, bool secondToCapture) {
  if (host_ == nullptr) return;
  host_->forEachRootLayer([&](RoutingLayer& layer) {
    if (!layer.isLive()) return;
    const std::vector<void*> hits = layer.hitTest(arguments.x, arguments.y);
    if (void* object = topmostWithHandler(layer, hits, event)) layer.post(object, event, arguments);
    // A null capture object aims this second post at the layer itself.
    layer.post(secondToCapture ? layer.captureObject() : nullptr, event, arguments);
  });
}

void EventRouter::move(const RoutedArguments& arguments, HoverKind kind) {
  if (host_ == nullptr) return;
  const HoverEvents& events = hoverEvents(kind);
  host_->forEachRootLayer([&](RoutingLayer& layer) {
    if (!layer.isLive()) return;
    const std::vector<void*> hits = layer.hitTest(arguments.x, arguments.y);
    if (void* object = topmostWithHandler(layer, hits, events.move)) layer.post(object, events.move, arguments);
    HoverList& hovered = hoverListOf(layer, kind);
    // A copy, since `hovered` grows during the loop; whatever is not under the point remains in it
    // and gets the leave.
    HoverList left = hovered;
    bool entered = false;
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
      void* object = *it;
      if (layer.hasHandler(object, events.enter)) {
        if (!entered && !contains(hovered, object)) {
          layer.post(object, events.enter, arguments);
          hovered.push_back(object);
        }
        // Set even when the object was already hovered, so nothing beneath it is entered. With A
        // hovered and B appearing above it, B enters and A stays hovered; once B is gone, B leaves
        // and A gets no second enter.
        entered = true;
      }
      // Done for every hit object, with or without an enter handler: being covered does not count
      // as leaving.
      erase(left, object);
    }
    // Runs backwards, so the object entered last leaves first. Leave events carry default
    // arguments, with no position.
    for (auto it = left.rbegin(); it != left.rend(); ++it) {
      if (layer.hasHandler(*it, events.leave)) layer.post(*it, events.leave, {});
      erase(hovered, *it);
    }
    layer.post(layer.captureObject(), events.move, arguments);
  });
}

void EventRouter::toLiveLayers(RoutedEvent event, const RoutedArguments& arguments) {
  if (host_ == nullptr) return;
  host_->forEachRootLayer([&](RoutingLayer& layer) {
    if (layer.isLive()) layer.post(nullptr, event, arguments);
  });
}

void EventRouter::leave(HoverKind kind) {
  if (host_ == nullptr) return;
  const RoutedEvent leaveEvent = hoverEvents(kind).leave;
  host_->forEachRootLayer([&](RoutingLayer& layer) {
    if (!layer.isLive()) return;
    HoverList& hovered = hoverListOf(layer, kind);
    for (auto it = hovered.rbegin(); it != hovered.rend(); ++it) {
      if (layer.hasHandler(*it, leaveEvent)) layer.post(*it, leaveEvent, {});
    }
    // Objects without a leave handler are dropped too, so a returning pointer enters them afresh.
    hovered.clear();
    layer.post(nullptr, leaveEvent, {});
  });
}

void EventRouter::forgetDragHover() {
  if (host_ == nullptr) return;
  host_->forEachRootLayer([](RoutingLayer& layer) { layer.dragHoverList().clear(); });
}

}  // namespace quarix
