#pragma once
// A layer's event queue: any thread posts, the window thread drains once
// per main-loop turn. Events live on the ordinary heap, which the collector
// does not scan, so every queued event's script objects are counted in a
// keep-alive map on the collected heap until the event has been delivered.
//
// Lock order: the keep-alive lock, then the queue's critical section.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include <gc/gc_allocator.h>

#include "host/quarix_event.h"
#include "support/locks.h"

namespace quarix {

// Deliveries per drain; the rest waits for the next turn, so a handler that
// keeps posting to its own layer cannot hold the main loop.
inline constexpr size_t kEventsPerDrain = 10000;

class EventQueue {
public:
  EventQueue();
  // Deletes the events still queued, undelivered.
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Queues the event (the queue owns it from here). A script object the
  // event refers to (its target, a web event's request) is kept alive when
  // its LAYER member is set. True when queued.
  bool postEvent(std::unique_ptr<QuarixEvent> event);

  // Delivers queued events front first, including those posted by the
  // handlers, up to the limit; returns the number delivered. Locks are not
  // held while a handler runs.
  size_t dispatchEvents(HandlerInvoker& invoker, size_t limit = kEventsPerDrain);

  // Deletes every queued event undelivered, releasing their keep-alive entries.
  void clear();

  size_t size() const;
  // How often the object is held by queued events (0 when not at all).
  uint32_t keepAliveCount(const ScriptObject* object) const;
  // Distinct objects held.
  size_t keepAliveSize() const;

private:
  void hold(const QuarixEvent& event);
  void release(const QuarixEvent& event);
  std::unique_ptr<QuarixEvent> takeFront();

  using KeepAliveMap = std::map<const ScriptObject*, uint32_t, std::less<const ScriptObject*>,
                                gc_allocator<std::pair<const ScriptObject* const, uint32_t>>>;

  mutable RwLock keepAliveLock_;
  KeepAliveMap keepAlive_;
  CriticalSectionHandle queueSection_ = nullptr;
  std::deque<QuarixEvent*> queue_;  // owned
};

}  // namespace quarix
