/*
 * Runs timed changes of single values in memory. An "in" native builds a record through tweenIn
 * and adds it to the running layer's list, where it is settled against earlier tweens of the same
 * target; update then captures the start value, stores eased values turn by turn and finally
 * stores the end value. Where a tween cannot run later, finish stores the end value at once. The
 * counters and the registered ranges are shared by the whole process, the ranges under a mutex.
 */
#include "objects/time/tween.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include <gc/gc.h>

#include "objects/time/easing.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

std::atomic<uint64_t> allocatedCount{0};
std::atomic<uint64_t> freedCount{0};


struct AddressRange {
  const char* begin;
  size_t size;
};
std::mutex rangeLock;
std::vector<AddressRange> tweenableRanges;

// Copying bytes lets one untyped target be read as different types without breaking the aliasing
// or alignment rules.
template <typename T>
T readAs(const void* target) {
  T value;
  std::memcpy(&value, target, sizeof(T));
  return value;
}

template <typename T>
void writeAs(void* target, T value) {
  std::memcpy(target, &value, sizeof(T));
}

// Meant for the 8 and 16 bit types, whose limits a double holds exactly. Curves may overshoot, and
// converting an out-of-range double is undefined, so it is clamped first: 300 becomes 255 in a
// uint8, -5 becomes 0.
template <typename T>
void storeClamped(void* target, double r) {
  const double low = static_cast<double>(std::numeric_limits<T>::min());
  const double high = static_cast<double>(std::numeric_limits<T>::max());
  writeAs<T>(target, static_cast<T>(std::clamp(r, low, high)));
}

// r as a 64-bit integer, saturating at the ends of the range.
int64_t toInt64(double r) {
  // As a double this constant is 2^63, one past the largest int64, so equality must saturate too.
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

double angleInCircle(double degrees) {
  double a = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here, while 725 gives 5.
  if (a < 0) a += 360.0;
  return a;
}

void storeValue(const TweenRecord& tween, double e) {
  void* target = tween.target;
  if (tween.type == kTypeReal32) return writeAs<float>(target, static_cast<float>(e));
  if (tween.type == kTypeReal64) return writeAs<double>(target, e);
  // Not a number has no integer or angle form, and converting it would be undefined, so the target
  // keeps its value. The two real types above do store it.
  if (std::isnan(e)) return;
  if (tween.type == kTypeAngle32) {
    float angle = static_cast<float>(angleInCircle(e));
    if (angle >= 360.0f) angle = 0.0f;  // a tiny negative remainder rounds up to 360
    return writeAs<float>(target, angle);
  }
  const double r = std::round(e);  // half away from zero
  switch (tween.type) {
    // Rounded before the test, so 0.4 stores false and 0.5 stores true.
    case kTypeBool: return writeAs<bool>(target, r != 0.0);
    case kTypeUint8: return storeClamped<uint8_t>(target, r);
    case kTypeUint16: return storeClamped<uint16_t>(target, r);
    case kTypeInt8: return storeClamped<int8_t>(target, r);
    case kTypeInt16: return storeClamped<int16_t>(target, r);
    case kTypeInt32:
    case kTypeUint32: return writeAs<uint32_t>(target, static_cast<uint32_t>(toInt64(r)));
    case kTypeInt64: return writeAs<int64_t>(target, toInt64(r));
    case kTypeUint64:
      if (r >= 18446744073709551615.0) return writeAs<uint64_t>(target, std::numeric_limits<uint64_t>::max());
      if (r >= 0) return writeAs<uint64_t>(target, static_cast<uint64_t>(r));
      return writeAs<int64_t>(target, toInt64(r));
    default: return;  // colour and the rest: nothing
  }
}

// Completes a tween that its caller does not keep in a list: it stores "to" and counts the record
// as freed, which balances the count from newTweenRecord.
void finish(TweenRecord* tween) {
  evaluateTween(*tween, 1.0);
  countTweenFinished();
}

// Common body of the natives. The type code must describe T, because later reads and writes of the
// target go by the code alone.
template <typename T>
void tweenIn(const char* typeName, TypeCode type, int32_t easing, T* target, T value, uint32_t start,
             uint32_t duration) {
  if (!target) {
    logPrintf(kLogError, "in(%s): null target", typeName);
    return;
  }
  if (easing < 0 || easing >= kEasingKindCount) {
    logPrintf(kLogWarning, "in(%s): unknown easing kind %d, the value is set at the end", typeName, easing);
    easing = kEaseNone;
  }
  TweenRecord* tween = newTweenRecord();
  if (!tween) return;
  tween->easing = easing;
  tween->type = type;
  tween->start = start;
  // May wrap past 2^32; the duration is recovered by unsigned subtraction.
  tween->end = start + duration;
  tween->target = target;
  // Needs type and target to be set already. This is a first reading; captureTweenStart reads
  // again when the tween begins.
  tween->from = readTweenTarget(*tween);
  tween->to = static_cast<double>(value);
  // The tween outlives this call, so its target must still exist on later turns. A stack variable
  // gets its value now, while it is still there.
  if (!isTweenableTarget(target)) {
    logPrintf(kLogWarning,
              "in(%s): a tween may only change an object member or a global; the value is set at once",
              typeName);
    return finish(tween);
  }
  RunningTweenList* running = services().find<RunningTweenList>();
  TweenList* list = running ? running->list() : nullptr;
  if (!list) {
    logPrintf(kLogWarning, "in(%s): no running layer; the value is set at once", typeName);
    return finish(tween);
  }
  list->add(tween);
}

}  // namespace

void evaluateTween(const TweenRecord& tween, double t) {
  if (!tween.target) return;
  // Skips the easing, so rounding in a curve cannot miss "to", and kinds without a formula still
  // reach it.
  if (t >= 1.0) return storeValue(tween, tween.to);
  const std::optional<double> e = easedValue(tween.easing, tween.from, tween.to, t, tween.end - tween.start);
  if (e) storeValue(tween, *e);
}

double readTweenTarget(const TweenRecord& tween) {
  const void* target = tween.target;
  if (!target) return tween.from;
  switch (tween.type) {
    case kTypeBool:
    // A bool is read as a byte, since a byte other than 0 or 1 is not a valid bool.
    case kTypeUint8: return readAs<uint8_t>(target);
    case kTypeUint16: return readAs<uint16_t>(target);
    case kTypeUint32: return readAs<uint32_t>(target);
    // Above 2^53 the double can no longer hold every integer, so large values are read
    // approximately.
    case kTypeUint64: return static_cast<double>(readAs<uint64_t>(target));
    case kTypeInt8: return readAs<int8_t>(target);
    case kTypeInt16: return readAs<int16_t>(target);
    case kTypeInt32: return readAs<int32_t>(target);
    case kTypeInt64: return static_cast<double>(readAs<int64_t>(target));
    case kTypeReal32:
    case kTypeAngle32: return readAs<float>(target);
    case kTypeReal64: return readAs<double>(target);
    default: return tween.from;
  }
}

void captureTweenStart(TweenRecord& tween) {
  tween.from = readTweenTarget(tween);
  if (tween.type == kTypeAngle32) {
    tween.from = angleInCircle(tween.from);
    tween.to = angleInCircle(tween.to);
    // Shifts "from" a full turn when the direct way exceeds half a circle. From 350 to 10 the
    // difference is 340, so "from" becomes -10 and the angle passes through 0; from 10 to 350 it
    // becomes 370. At exactly 180 nothing is shifted. storeValue brings the values in between back
    // into the circle.
    if (tween.from - tween.to > 180.0) tween.from -= 360.0;
    if (tween.from - tween.to < -180.0) tween.from += 360.0;
  }
  tween.started = true;
}

TweenCounts tweenCounts() {
  const uint64_t allocated = allocatedCount.load();
  const uint64_t freed = freedCount.load();
  // The two counters are read one after the other, so a tween finishing in between can lower the
  // difference, even below zero. Tweens dropped by removeTweensOf stay in it.
  return TweenCounts{allocated, freed, static_cast<int64_t>(allocated - freed)};
}

void countTweenAllocated() { ++allocatedCount; }
void countTweenFinished() { ++freedCount; }

TweenRecord* newTweenRecord() {
  void* memory = GC_MALLOC(sizeof(TweenRecord));
  if (!memory) {
    logPrintf(kLogError, "in: out of memory for a tween");
    return nullptr;
  }
  countTweenAllocated();
  // Constructed in place to give the members their defaults; the memory is left to the collector,
  // so there is no matching delete.
  return new (memory) TweenRecord();
}

void TweenList::add(TweenRecord* tween) {
  if (!tween) return;
  TweenRecord* predecessor = nullptr;
  // One pass both drops the superseded tweens and finds the predecessor. Dropped ones store no
  // final value, since the new tween takes over the target.
  std::erase_if(tweens_, [&](TweenRecord* existing) {
    if (existing->target != tween->target || existing->type != tween->type) return false;
    if (clockBefore(existing->end, tween->end)) {
      if (!predecessor || clockBefore(predecessor->end, existing->end)) predecessor = existing;
      return false;
    }
    countTweenFinished();
    return true;
  });
  // The end stays put, so the duration changes: a predecessor ending at 1000 turns a tween from
  // 400 to 1500 into one from 1000 to 1500.
  if (predecessor && predecessor->end != tween->start) {
    tween->start = predecessor->end;
    tween->from = predecessor->to;
  }
  // Appending matters: update goes through the list in order, so a predecessor writes its last
  // value before its successor reads the target as its own start.
  tweens_.push_back(tween);
}

void TweenList::update(uint32_t now) {
  std::erase_if(tweens_, [now](TweenRecord* tween) {
    const bool due = !clockBefore(now, tween->start);
    // Strictly past the end: at now == end a started tween is evaluated at progress 1 and leaves
    // on a later pass. A tween whose whole span fell between two passes ends here without having
    // started. The zero-length test also keeps the division below from a zero span.
    if (clockBefore(tween->end, now) || (due && tween->end == tween->start)) {
      finish(tween);
      return true;
    }
    if (tween->started) {
      // Unsigned subtraction stays right across the wrap: start 4294967290 and now 4 give 10.
      const double elapsed = static_cast<double>(static_cast<uint32_t>(now - tween->start));
      const double span = static_cast<double>(static_cast<uint32_t>(tween->end - tween->start));
      // With start 1000, end 1400 and now 1100 the progress is 0.25.
      evaluateTween(*tween, due ? std::clamp(elapsed / span, 0.0, 1.0) : 0.0);
      return false;
    }
    if (due) {
      // Reading the target this late picks up changes made to it while the tween was waiting.
      captureTweenStart(*tween);
      evaluateTween(*tween, 0.0);
    }
    return false;
  });
}

void TweenList::removeTweensOf(const void* block, size_t size) {
  const auto begin = reinterpret_cast<uintptr_t>(block);
  std::erase_if(tweens_, [begin, size](TweenRecord* tween) {
    const auto address = reinterpret_cast<uintptr_t>(tween->target);
    // Comparing the offset with the size avoids computing begin + size, which could overflow.
    // Without this removal update would go on writing into the block.
    return address >= begin && address - begin < size;
  });
}

void addTweenableRange(const void* begin, size_t size) {
  std::lock_guard<std::mutex> guard(rangeLock);
  tweenableRanges.push_back(AddressRange{static_cast<const char*>(begin), size});
}

void removeTweenableRange(const void* begin) {
  std::lock_guard<std::mutex> guard(rangeLock);
  // Ranges are matched by their start address alone, so all those registered with it go together.
  std::erase_if(tweenableRanges, [begin](const AddressRange& r) { return r.begin == begin; });
}

bool isTweenableTarget(const void* target) {
  if (!target) return false;
  // GC_base gives null for an address outside the collected heap; the lock is taken just for
  // those.
  if (GC_base(const_cast<void*>(target)) != nullptr) return true;
  const auto address = reinterpret_cast<uintptr_t>(target);
  std::lock_guard<std::mutex> guard(rangeLock);
  for (const AddressRange& range : tweenableRanges) {
    const auto begin = reinterpret_cast<uintptr_t>(range.begin);
    if (address >= begin && address - begin < range.size) return true;
  }
  return false;
}


// This native and the numeric ones after it pair a C++ type with its name and type code, and
// differ in nothing else.
void tweenInBool(int32_t easing, bool* target, bool value, uint32_t start, uint32_t duration) {
  tweenIn("bool", kTypeBool, easing, target, value, start, duration);
}
void tweenInInt8(int32_t easing, int8_t* target, int8_t value, uint32_t start, uint32_t duration) {
  tweenIn("int8", kTypeInt8, easing, target, value, start, duration);
}
void tweenInUint8(int32_t easing, uint8_t* target, uint8_t value, uint32_t start, uint32_t duration) {
  tweenIn("uint8", kTypeUint8, easing, target, value, start, duration);
}
void tweenInInt16(int32_t easing, int16_t* target, int16_t value, uint32_t start, uint32_t duration) {
  tweenIn("int16", kTypeInt16, easing, target, value, start, duration);
}
void tweenInUint16(int32_t easing, uint16_t* target, uint16_t value, uint32_t start, uint32_t duration) {
  tweenIn("uint16", kTypeUint16, easing, target, value, start, duration);
}
void tweenInInt32(int32_t easing, int32_t* target, int32_t value, uint32_t start, uint32_t duration) {
  tweenIn("int32", kTypeInt32, easing, target, value, start, duration);
}
void tweenInUint32(int32_t easing, uint32_t* target, uint32_t value, uint32_t start, uint32_t duration) {
  tweenIn("uint32", kTypeUint32, easing, target, value, start, duration);
}
void tweenInInt64(int32_t easing, int64_t* target, int64_t value, uint32_t start, uint32_t duration) {
  tweenIn("int64", kTypeInt64, easing, target, value, start, duration);
}
void tweenInUint64(int32_t easing, uint64_t* target, uint64_t value, uint32_t start, uint32_t duration) {
  tweenIn("uint64", kTypeUint64, easing, target, value, start, duration);
}
void tweenInReal32(int32_t easing, float* target, float value, uint32_t start, uint32_t duration) {
  tweenIn("real32", kTypeReal32, easing, target, value, start, duration);
}
void tweenInReal64(int32_t easing, double* target, double value, uint32_t start, uint32_t duration) {
  tweenIn("real64", kTypeReal64, easing, target, value, start, duration);
}
void tweenInAngle32(int32_t easing, float* target, float value, uint32_t start, uint32_t duration) {
  // Stored as a float like real32; its own code selects the shorter turn and the wrap into the
  // circle.
  tweenIn("angle32", kTypeAngle32, easing, target, value, start, duration);
}

void tweenInColor(int32_t easing, uint32_t* target, uint32_t value, uint32_t start, uint32_t duration) {
  // Checked before the offsets are added, because a null pointer plus a channel number would pass
  // the null test in tweenIn.
  if (!target) {
    logPrintf(kLogError, "in(color): null target");
    return;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(target);
  for (int channel = 3; channel >= 0; --channel) {
    // With value 0x11223344, channel 3 takes 0x11 and channel 0 takes 0x44. The channels have
    // different addresses, so TweenList::add does not let one replace another.
    const auto byte = static_cast<uint8_t>(value >> (8 * channel));
    tweenIn("color", kTypeUint8, easing, bytes + channel, byte, start, duration);
  }
}


uint32_t ticks() {
  // Looked up on each call, so a clock installed later is picked up.
  RunningLayerClock* clock = services().find<RunningLayerClock>();
  return clock ? clock->milliseconds() : 0;
}

}  // namespace quarix
