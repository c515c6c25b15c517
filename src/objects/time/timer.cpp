/*
 * Keeps started timers in a list per layer and posts their events when the layer clock reaches
 * their trigger time. The natives change the record and then look up its layer's list through the
 * service registry; the layer's pass, fire, does the posting. The record's state and trigger time
 * are shared by both sides, while the list's lock covers the membership.
 */
#include "objects/time/timer.h"

#include <algorithm>

#include "objects/time/tween.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {

namespace {


TimerHost* hostOf(const TimerRecord* timer, const char* native) {
  if (!timer) {
    logPrintf(kLogError, "%s: null timer", native);
    return nullptr;
  }
  TimerLayers* layers = services().find<TimerLayers>();
  if (!layers || !timer->header.layer) return nullptr;
  return layers->hostOf(timer->header.layer);
}

// Reads the header at once, so callers must have ruled out a null timer.
TimerList* listOf(const TimerRecord* timer) {
  TimerLayers* layers = services().find<TimerLayers>();
  if (!layers || !timer->header.layer) return nullptr;
  return layers->listOf(timer->header.layer);
}

void arm(TimerRecord* timer, TimerHost* host) {
  // The sum may wrap past 2^32; clockBefore copes with that.
  timer->triggerTime = (host ? host->timeMilliseconds() : 0) + timer->interval;
}

}  // namespace

TimerList::TimerList() { lock_.setName("timer list"); }

void TimerList::add(TimerRecord* timer) {
  if (!timer) return;
  RwLock::WriteHolder hold(lock_);
  // A second entry would post the event twice in one pass.
  if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
}

void TimerList::remove(TimerRecord* timer) {
  RwLock::WriteHolder hold(lock_);
  const auto found = std::find(timers_.begin(), timers_.end(), timer);
  if (found != timers_.end()) timers_.erase(found);
}

void TimerList::fire(TimerHost& host) {
  RwLock::WriteHolder hold(lock_);
  const uint32_t now = host.timeMilliseconds();
  std::erase_if(timers_, [&host, now](TimerRecord* timer) {
    // Tested before the state, so stopped timers that left the tree go too; the state itself is
    // left as it was.
    if (!host.isInObjectTree(timer)) return true;
    // At now = 4294967280 a trigger time of 16 is still 32 ms ahead, although it is the smaller
    // number.
    if (timer->state != kTimerStarted || clockBefore(now, timer->triggerTime)) return false;
    host.postTimer(timer);
    if (timer->timerType == kTimerOneShot) {
      timer->state = kTimerStopped;
      return true;
    }
    // Counts from now, so lateness is not made up: due at 1000 with interval 100 but handled at
    // 1030, the next is 1130.
    if (timer->timerType == kTimerPeriodic) timer->triggerTime = now + timer->interval;
    return false;
  });
}

size_t TimerList::size() {
  RwLock::ReadHolder hold(lock_);
  return timers_.size();
}

bool TimerList::contains(const TimerRecord* timer) {
  RwLock::ReadHolder hold(lock_);
  return std::find(timers_.begin(), timers_.end(), timer) != timers_.end();
}


void timerInit(TimerRecord* timer) {
  if (!timer) return;
  timer->timerType = kTimerPlain;
  timer->state = kTimerStopped;
  timer->interval = 0;
  timer->triggerTime = 0;
}

void timerOneShotInit(TimerRecord* timer) {
  if (!timer) return;
  timerInit(timer);
  timer->timerType = kTimerOneShot;
}

void timerPeriodicInit(TimerRecord* timer) {
  if (!timer) return;
  timerInit(timer);
  timer->timerType = kTimerPeriodic;
}

void timerDestroy(TimerRecord*) {}

void timerStart(TimerRecord* timer) {
  TimerHost* host = hostOf(timer, "start");
  if (!timer) return;
  // State and trigger time are set before the timer is listed, so a pass does not find it with old
  // values. Starting a running timer restarts its wait.
  timer->state = kTimerStarted;
  arm(timer, host);
  if (TimerList* list = listOf(timer)) list->add(timer);
}

void timerStop(TimerRecord* timer) {
  if (!timer) {
    logPrintf(kLogError, "stop: null timer");
    return;
  }
  timer->state = kTimerStopped;
  if (TimerList* list = listOf(timer)) list->remove(timer);
}

void timerOnSetInterval(TimerRecord* timer) {
  TimerHost* host = hostOf(timer, "on_set_interval");
  if (!timer) return;
  // The full new interval runs from now, whatever had elapsed, and neither state nor membership
  // changes.
  arm(timer, host);
}

}  // namespace quarix
