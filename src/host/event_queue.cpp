/*
 * Passes events from posting threads to the draining one while counting the script objects they
 * refer to. postEvent counts and then appends; dispatchEvents takes an event off, runs its handler
 * and only then gives the counts back. Posting and clearing take both locks, keep-alive first,
 * while draining takes them one at a time.
 */
#include "host/event_queue.h"

#include "support/log.h"

namespace quarix {

namespace {

// Entering and leaving the queue's critical section.
class SectionHolder {
public:
  explicit SectionHolder(CriticalSectionHandle section) : section_(section) { criticalSectionEnter(section_); }
  ~SectionHolder() { criticalSectionLeave(section_); }
  SectionHolder(const SectionHolder&) = delete;
  SectionHolder& operator=(const SectionHolder&) = delete;

private:
  CriticalSectionHandle section_;
};

// hold and release both apply this test and must agree on an object for its count to balance.
bool isScriptOwned(const ScriptObject* object) { return object != nullptr && object->layer != nullptr; }

}  // namespace

EventQueue::EventQueue() {
  keepAliveLock_.setName("event keep-alive");
  if (criticalSectionCreate(&queueSection_) != 0) logPrintf(kLogError, "EventQueue: cannot create the queue lock.");
}

EventQueue::~EventQueue() {
  // Has to come first, since clear still enters the section destroyed next.
  clear();
  criticalSectionDestroy(queueSection_);
}

void EventQueue::hold(const QuarixEvent& event) {
  for (const ScriptObject* object : {event.target(), event.heldObject()}) {
    // A new entry starts at 0. An object that is both target and held object counts twice and is
    // released twice.
    if (isScriptOwned(object)) ++keepAlive_[object];
  }
}

void EventQueue::release(const QuarixEvent& event) {
  for (const ScriptObject* object : {event.target(), event.heldObject()}) {
    if (!isScriptOwned(object)) continue;
    const auto entry = keepAlive_.find(object);
    if (entry == keepAlive_.end()) continue;
    // Erasing at zero ends the map's reference, so the collector may reclaim an object nothing
    // else refers to.
    if (--entry->second == 0) keepAlive_.erase(entry);
  }
}

bool EventQueue::postEvent(std::unique_ptr<QuarixEvent> event) {
  if (!event) return false;
  RwLock::WriteHolder keepAliveGuard(keepAliveLock_);
  // Counted before it is queued, so no other thread can deliver an event whose objects are not yet
  // held.
  hold(*event);
  SectionHolder queueGuard(queueSection_);
  queue_.push_back(event.release());
  return true;
}

std::unique_ptr<QuarixEvent> EventQueue::takeFront() {
  SectionHolder queueGuard(queueSection_);
  if (queue_.empty()) return nullptr;
  std::unique_ptr<QuarixEvent> event(queue_.front());
  queue_.pop_front();
  return event;
}

size_t EventQueue::dispatchEvents(HandlerInvoker& invoker, size_t limit) {
  size_t delivered = 0;
  while (delivered < limit) {
    std::unique_ptr<QuarixEvent> event = takeFront();
    if (!event) break;
    // The event has left the queue but its counts remain, which keeps its objects alive while the
    // handler runs.
    event->dispatch(invoker);
    ++delivered;
    RwLock::WriteHolder keepAliveGuard(keepAliveLock_);
    release(*event);
  }
  return delivered;
}

void EventQueue::clear() {
  RwLock::WriteHolder keepAliveGuard(keepAliveLock_);
  SectionHolder queueGuard(queueSection_);
  for (QuarixEvent* event : queue_) {
    release(*event);
    delete event;
  }
  queue_.clear();
}

size_t EventQueue::size() const {
  SectionHolder queueGuard(queueSection_);
  return queue_.size();
}

uint32_t EventQueue::keepAliveCount(const ScriptObject* object) const {
  RwLock::ReadHolder guard(keepAliveLock_);
  const auto entry = keepAlive_.find(object);
  return entry == keepAlive_.end() ? 0 : entry->second;
}

size_t EventQueue::keepAliveSize() const {
  RwLock::ReadHolder guard(keepAliveLock_);
  return keepAlive_.size();
}

}  // namespace quarix
