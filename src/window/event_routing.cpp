#include "window/event_routing.h"

#include <algorithm>

namespace quarix {
namespace {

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
    layer.post(secondToCapture ? layer.captureObject() : nullptr, event, arguments);
  });
}

void EventRouter::move(const RoutedArguments& arguments) {
  if (host_ == nullptr) return;
  host_->forEachRootLayer([&](RoutingLayer& layer) {
    if (!layer.isLive()) return;
    const std::vector<void*> hits = layer.hitTest(arguments.x, arguments.y);
    if (void* object = topmostWithHandler(layer, hits, RoutedEvent::MouseMove)) {
      layer.post(object, RoutedEvent::MouseMove, arguments);
    }
    HoverList& hovered = layer.hoverList();
    HoverList left = hovered;
    bool entered = false;
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
      void* object = *it;
      if (layer.hasHandler(object, RoutedEvent::MouseEnter)) {
        if (!entered && !contains(hovered, object)) {
          layer.post(object, RoutedEvent::MouseEnter, arguments);
          hovered.push_back(object);
        }
        entered = true;
      }
      erase(left, object);
    }
    for (auto it = left.rbegin(); it != left.rend(); ++it) {
      if (layer.hasHandler(*it, RoutedEvent::MouseLeave)) layer.post(*it, RoutedEvent::MouseLeave, {});
      erase(hovered, *it);
    }
    layer.post(layer.captureObject(), RoutedEvent::MouseMove, arguments);
  });
}

void EventRouter::toLiveLayers(RoutedEvent event, const RoutedArguments& arguments) {
  if (host_ == nullptr) return;
  host_->forEachRootLayer([&](RoutingLayer& layer) {
    if (layer.isLive()) layer.post(nullptr, event, arguments);
  });
}

void EventRouter::leave() {
  if (host_ == nullptr) return;
  host_->forEachRootLayer([&](RoutingLayer& layer) {
    if (!layer.isLive()) return;
    HoverList& hovered = layer.hoverList();
    for (auto it = hovered.rbegin(); it != hovered.rend(); ++it) {
      if (layer.hasHandler(*it, RoutedEvent::MouseLeave)) layer.post(*it, RoutedEvent::MouseLeave, {});
    }
    hovered.clear();
    layer.post(nullptr, RoutedEvent::MouseLeave, {});
  });
}

}  // namespace quarix
