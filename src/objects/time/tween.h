#pragma once
// Tweens: running interpolations of one numeric value, made by the "in"
// natives of the IN statement and advanced by their layer once per turn.
// Times are the layer clock in milliseconds (uint32); every comparison is
// wrap-safe, so the clock may pass 2^32 while tweens run (durations up to
// 24.8 days).

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gc/gc_allocator.h>

#include "script/type_code.h"

namespace quarix {

struct TweenRecord {
  int32_t easing = 0;
  TypeCode type = 0;
  uint32_t start = 0;
  uint32_t end = 0;
  void* target = nullptr;
  double from = 0.0;
  double to = 0.0;
  bool started = false;
};

// a is earlier than b on the wrapping millisecond clock.
inline bool clockBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

// Stores the eased value at progress t into the target by the record's
// type: integers round half away from zero and clamp to their range (bool:
// non-zero), reals take the value, angle32 lands in [0, 360). At t = 1 the
// stored value is exactly "to". Other types store nothing.
void evaluateTween(const TweenRecord& tween, double t);
// The target's current value as a real, by the record's type; the
// record's "from" for types without a numeric reading.
double readTweenTarget(const TweenRecord& tween);
// Captures "from" at the start (angles turn the shorter way; "to" is
// brought into [0, 360) too) and marks the tween started.
void captureTweenStart(TweenRecord& tween);

// Tween statistics: allocated, finished (or superseded), still alive.
struct TweenCounts {
  uint64_t allocated = 0;
  uint64_t freed = 0;
  int64_t leaked = 0;
};
TweenCounts tweenCounts();
void countTweenAllocated();
void countTweenFinished();

// A new record on the collected heap (counted).
TweenRecord* newTweenRecord();

// The tween list of one layer. Not locked: adding and advancing both run on
// the thread that runs the layer's scripts.
class TweenList {
public:
  // Settles the new tween against those running on the same target and
  // type: ones ending no earlier are dropped (counted finished); the latest
  // one ending earlier is the predecessor, whose end and "to" become the new
  // tween's start and "from". Then the tween is appended.
  void add(TweenRecord* tween);
  // Advances every tween to the clock: a tween past its end gets its final
  // value and leaves; a zero-length tween completes as soon as it is due;
  // a started one is evaluated at its progress; one whose start has come
  // captures "from" and is evaluated at 0.
  void update(uint32_t now);
  // Drops, without a final value and uncounted, every tween whose target
  // lies in [block, block + size).
  void removeTweensOf(const void* block, size_t size);
  size_t size() const { return tweens_.size(); }
  const TweenRecord* at(size_t index) const { return tweens_[index]; }

private:
  std::vector<TweenRecord*, gc_allocator<TweenRecord*>> tweens_;
};

// Targets the "in" natives accept: addresses inside a collected block, or
// inside a registered range of module globals (the JIT registers each
// module's data). A stack variable is neither.
void addTweenableRange(const void* begin, size_t size);
void removeTweenableRange(const void* begin);
bool isTweenableTarget(const void* target);

// Where the "in" natives hand their tweens: the running layer's list. The
// runtime host installs it in the service registry; without it (or without
// a running layer) a tween stores its final value at once.
class RunningTweenList {
public:
  virtual ~RunningTweenList() = default;
  virtual TweenList* list() = 0;
};

// The "in" natives: (easing kind, target, new value, start, duration).
void tweenInBool(int32_t easing, bool* target, bool value, uint32_t start, uint32_t duration);
void tweenInInt8(int32_t easing, int8_t* target, int8_t value, uint32_t start, uint32_t duration);
void tweenInUint8(int32_t easing, uint8_t* target, uint8_t value, uint32_t start, uint32_t duration);
void tweenInInt16(int32_t easing, int16_t* target, int16_t value, uint32_t start, uint32_t duration);
void tweenInUint16(int32_t easing, uint16_t* target, uint16_t value, uint32_t start, uint32_t duration);
void tweenInInt32(int32_t easing, int32_t* target, int32_t value, uint32_t start, uint32_t duration);
void tweenInUint32(int32_t easing, uint32_t* target, uint32_t value, uint32_t start, uint32_t duration);
void tweenInInt64(int32_t easing, int64_t* target, int64_t value, uint32_t start, uint32_t duration);
void tweenInUint64(int32_t easing, uint64_t* target, uint64_t value, uint32_t start, uint32_t duration);
void tweenInReal32(int32_t easing, float* target, float value, uint32_t start, uint32_t duration);
void tweenInReal64(int32_t easing, double* target, double value, uint32_t start, uint32_t duration);
void tweenInAngle32(int32_t easing, float* target, float value, uint32_t start, uint32_t duration);
// Four uint8 tweens, one per channel byte, red (the highest address) first.
void tweenInColor(int32_t easing, uint32_t* target, uint32_t value, uint32_t start, uint32_t duration);

// "ticks": the running layer's clock in milliseconds (0 without one); the
// start time that the IN statement passes to "in". The host installs the
// clock in the service registry.
class RunningLayerClock {
public:
  virtual ~RunningLayerClock() = default;
  virtual uint32_t milliseconds() = 0;
};
uint32_t ticks();

}  // namespace quarix
