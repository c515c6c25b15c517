#pragma once
// TIMER records (and the timer_oneshot / timer_periodic subclasses), their
// natives, and the per-layer timer list with its per-turn pass. Times are
// the layer clock in milliseconds; comparisons are wrap-safe.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gc/gc_allocator.h>

#include "script/record_layouts.h"
#include "support/locks.h"

namespace quarix {

enum TimerType : int32_t {
  kTimerPlain = 0,  // stays due: posted on every pass until stopped
  kTimerOneShot = 1,
  kTimerPeriodic = 2,
};
inline constexpr int32_t kTimerStopped = 0;
inline constexpr int32_t kTimerStarted = 1;

struct TimerRecord {
  ObjectHeaderLayout header;
  int32_t timerType;    // "TIMER_TYPE"
  int32_t state;        // "state"
  uint32_t interval;    // "interval", milliseconds
  uint32_t triggerTime; // "trigger_time", layer time when next due
};
static_assert(offsetof(TimerRecord, timerType) == sizeof(ObjectHeaderLayout));
static_assert(sizeof(TimerRecord) == sizeof(ObjectHeaderLayout) + 16);

// What the timer pass and the natives need of the layer that owns a timer.
class TimerHost {
public:
  virtual ~TimerHost() = default;
  virtual uint32_t timeMilliseconds() = 0;
  virtual bool isInObjectTree(const TimerRecord* timer) = 0;
  virtual void postTimer(TimerRecord* timer) = 0;  // "on_timer"
};

// The timers of one layer, each at most once, under the layer's timer lock.
class TimerList {
public:
  TimerList();
  void add(TimerRecord* timer);     // nothing when already listed
  void remove(TimerRecord* timer);  // its first occurrence
  // One pass: drops timers that left the object tree (no event), posts the
  // due started ones, then retires one-shots, re-arms periodic ones from now.
  void fire(TimerHost& host);
  size_t size();
  bool contains(const TimerRecord* timer);

private:
  RwLock lock_;
  std::vector<TimerRecord*, gc_allocator<TimerRecord*>> timers_;
};

// How the natives reach the layer in a record's LAYER member: the runtime
// host installs it in the service registry; without it timers do nothing.
class TimerLayers {
public:
  virtual ~TimerLayers() = default;
  virtual TimerHost* hostOf(void* layer) = 0;
  virtual TimerList* listOf(void* layer) = 0;
};

// Natives. The constructors fill the members after the header, which the
// object initialiser has already written.
void timerInit(TimerRecord* timer);          // TIMER "C1": four zero members
void timerOneShotInit(TimerRecord* timer);   // then TIMER_TYPE 1
void timerPeriodicInit(TimerRecord* timer);  // then TIMER_TYPE 2
void timerDestroy(TimerRecord* timer);       // "D1": nothing
void timerStart(TimerRecord* timer);         // "start"
void timerStop(TimerRecord* timer);          // "stop"
void timerOnSetInterval(TimerRecord* timer); // change callback of "interval"

}  // namespace quarix
