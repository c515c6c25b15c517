// Tween store rules, the tween list's hand-over and per-turn protocol, and
// the "in" natives' choice of targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <gc/gc.h>

#include "script/type_code.h"
#include "objects/time/easing.h"
#include "objects/time/tween.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// A value cell on the collected heap, as an object member would be.
template <typename T>
T* heapCell(T initial) {
  // At least 8 bytes, enough for the widest value type stored in these tests. The memory has to
  // come from the collector because the "in" natives check where a target lives.
  auto* cell = static_cast<T*>(GC_MALLOC(sizeof(T) < 8 ? 8 : sizeof(T)));
  *cell = initial;
  return cell;
}

// Fills in a record as the list expects it. The end is start + duration in 32-bit arithmetic and
// may wrap. The from given here is provisional: the list reads it again from the target when the
// tween starts.
TweenRecord* makeTween(TypeCode type, void* target, double from, double to, uint32_t start, uint32_t duration,
                       int32_t easing = kEaseUniform) {
  TweenRecord* tween = newTweenRecord();
  tween->easing = easing;
  tween->type = type;
  tween->target = target;
  tween->from = from;
  tween->to = to;
  tween->start = start;
  tween->end = start + duration;
  return tween;
}

// Stores the value e (as the eased value at t = 0 of a UNIFORM tween).
template <typename T>
T stored(TypeCode type, double e) {
  // The 0xAA fill makes an untouched cell recognizable; the colour case relies on it to show that
  // nothing was stored.
  uint8_t cell[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  TweenRecord tween;
  tween.easing = kEaseUniform;
  tween.type = type;
  tween.target = cell;
  tween.from = e;
  tween.to = 12345;
  tween.end = 1000;
  // At progress 0 a uniform tween yields from, so the store receives e itself and the arbitrary to
  // of 12345 must not show.
  evaluateTween(tween, 0.0);
  T value;
  std::memcpy(&value, cell, sizeof(T));
  return value;
}

// Conversion differs by width: 8- and 16-bit integers clamp to their range, while 32-bit ones keep
// the low 32 bits. The value 2.5 tells rounding half away from zero (3) from rounding half to even
// (2). 1.5e19 lies above the int64 maximum, so uint64 needs a conversion of its own. Angles are
// folded into 0 up to but excluding 360; -1e-20 + 360 rounds to exactly 360 and has to become 0.
TEST(TweenStore, RulesPerType) {
  EXPECT_EQ(stored<int32_t>(kTypeInt32, 2.5), 3);
  EXPECT_EQ(stored<int32_t>(kTypeInt32, -2.5), -3) << "half away from zero";
  EXPECT_EQ(stored<int32_t>(kTypeInt32, -2.7), -3);
  EXPECT_EQ(stored<int32_t>(kTypeInt32, -9.4), -9);
  EXPECT_EQ(stored<uint32_t>(kTypeUint32, 4e9), 4000000000u);
  EXPECT_EQ(stored<uint32_t>(kTypeInt32, 4294967296.0 + 7), 7u) << "low 32 bits";
  EXPECT_EQ(stored<uint8_t>(kTypeUint8, 300), 255);
  EXPECT_EQ(stored<uint8_t>(kTypeUint8, -5), 0);
  EXPECT_EQ(stored<int8_t>(kTypeInt8, 200), 127);
  EXPECT_EQ(stored<int8_t>(kTypeInt8, -200), -128);
  EXPECT_EQ(stored<int16_t>(kTypeInt16, -40000), -32768);
  EXPECT_EQ(stored<uint16_t>(kTypeUint16, 70000), 65535);
  EXPECT_EQ(stored<bool>(kTypeBool, 0.4), false);
  EXPECT_EQ(stored<bool>(kTypeBool, 0.6), true);
  EXPECT_EQ(stored<int64_t>(kTypeInt64, -1e15), -1000000000000000);
  EXPECT_EQ(stored<uint64_t>(kTypeUint64, 1.5e19), 15000000000000000000u);
  EXPECT_EQ(stored<float>(kTypeReal32, 0.7), 0.7f) << "reals are not rounded";
  EXPECT_EQ(stored<double>(kTypeReal64, 0.7), 0.7);
  EXPECT_EQ(stored<float>(kTypeAngle32, -30), 330.0f);
  EXPECT_EQ(stored<float>(kTypeAngle32, 720), 0.0f);
  EXPECT_EQ(stored<float>(kTypeAngle32, -1e-20), 0.0f) << "stays below 360";
  EXPECT_EQ(stored<uint32_t>(kTypeColor, 5), 0xAAAAAAAAu) << "colour stores nothing";
}

TEST(TweenStore, TheEndStoresToExactly) {
  for (double to : {-10.0, 10.0, -7.5}) {
    int32_t value = 0;
    TweenRecord tween;
    tween.easing = kEaseOutStrong;
    tween.type = kTypeInt32;
    tween.target = &value;
    tween.to = to;
    tween.end = 1000;
    evaluateTween(tween, 1.0);
    EXPECT_EQ(value, static_cast<int32_t>(std::round(to))) << to;
  }
}

TEST(TweenList, UniformIntegerTweenAndItsEnd) {
  TweenList list;
  int32_t* value = heapCell<int32_t>(0);
  list.add(makeTween(kTypeInt32, value, 0, 10, 1000, 1000));
  list.update(999);
  EXPECT_EQ(*value, 0) << "before its start";
  list.update(1000);
  EXPECT_EQ(*value, 0);
  list.update(1500);
  EXPECT_EQ(*value, 5);
  list.update(2000);
  EXPECT_EQ(*value, 10);
  // At its end time the tween has written 10 but is still listed; it leaves on the first update
  // strictly later than the end.
  EXPECT_EQ(list.size(), 1u);
  list.update(2001);
  EXPECT_EQ(list.size(), 0u) << "deleted on the first turn after its end";
}

// The record says from 0, but the first update replaces that with the 3 found in the target. The
// kind gives no value between its ends, so the cell keeps 3 until the end stores 10.
TEST(TweenList, NoneIsADelayedAssignment) {
  TweenList list;
  int32_t* value = heapCell<int32_t>(3);
  list.add(makeTween(kTypeInt32, value, 0, 10, 0, 1000, kEaseNone));
  list.update(0);
  EXPECT_EQ(*value, 3) << "from recaptured from the target";
  list.update(600);
  EXPECT_EQ(*value, 3);
  list.update(1000);
  EXPECT_EQ(*value, 10);
}

TEST(TweenList, NegativeTargetsEndExactly) {
  TweenList list;
  int32_t* value = heapCell<int32_t>(0);
  list.add(makeTween(kTypeInt32, value, 0, -10, 0, 1000));
  list.update(0);
  // Progress 0.95 gives -9.5, which already rounds to the final value. The update at 2000 skips
  // the exact end time of 1000 and still has to leave -10 behind.
  list.update(950);
  EXPECT_EQ(*value, -10) << "-9.5 rounds away from zero";
  list.update(2000);
  EXPECT_EQ(*value, -10);
}

TEST(TweenList, OvershootClampsNarrowIntegers) {
  TweenList list;
  uint8_t* value = heapCell<uint8_t>(0);
  list.add(makeTween(kTypeUint8, value, 0, 250, 0, 1000, kBackOut));
  list.update(0);
  // 275 is clamped to 255; keeping only the low 8 bits would make the value jump to 19.
  list.update(580);  // BACK_OUT overshoots by 10% here: 275
  EXPECT_EQ(*value, 255);
}

// From 350 to 10 the plain difference is -340, so the tween goes +20 instead. A quarter of the way
// is 355, half is 360 stored as 0, and three quarters is 365 stored as 5.
TEST(TweenList, AnglesTurnTheShorterWay) {
  TweenList list;
  float* angle = heapCell<float>(350.0f);
  list.add(makeTween(kTypeAngle32, angle, 0, 10, 0, 1000));
  list.update(0);
  EXPECT_FLOAT_EQ(*angle, 350.0f);
  list.update(250);
  EXPECT_FLOAT_EQ(*angle, 355.0f);
  list.update(500);
  EXPECT_FLOAT_EQ(*angle, 0.0f);
  list.update(750);
  EXPECT_FLOAT_EQ(*angle, 5.0f);
}

// What add() does depends on the end times of two tweens with the same target. A newcomer that
// ends no later than the existing tween replaces it; one that ends later is queued behind it, or
// takes its place if it would not start later. Tweens on other targets are not affected.
TEST(TweenList, LaterTweensOnOneValueQueueOrReplace) {
  TweenList list;
  int32_t* value = heapCell<int32_t>(0);
  list.add(makeTween(kTypeInt32, value, 0, 10, 0, 1000));
  list.add(makeTween(kTypeInt32, value, 0, 50, 0, 500));  // ends no later: replaces the first
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.at(0)->to, 50.0);

  TweenList chain;
  int32_t* other = heapCell<int32_t>(0);
  chain.add(makeTween(kTypeInt32, other, 0, 10, 0, 1000));
  // Asked to run from 500 to 2000, it is cut to 1000 to 2000: the start moves to the first tween's
  // end and from becomes that tween's final 10, not the 99 given. The end stays put, so 1500 is
  // half way and gives 15; shifting the whole tween would give 13.
  chain.add(makeTween(kTypeInt32, other, 99, 20, 500, 1500));  // ends later: continues after the first
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain.at(1)->start, 1000u);
  EXPECT_EQ(chain.at(1)->from, 10.0);
  chain.update(0);
  chain.update(1000);
  EXPECT_EQ(*other, 10);
  chain.update(1500);
  EXPECT_EQ(*other, 15);

  // Taken after the first tween has left, so the difference checked below counts just the one
  // replaced by the next add().
  const TweenCounts before = tweenCounts();
  EXPECT_EQ(chain.size(), 1u) << "the first has ended and left";
  chain.add(makeTween(kTypeInt32, other, 0, 30, 0, 2000));  // ends no earlier: replaces the second
  EXPECT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain.at(0)->to, 30.0);
  EXPECT_EQ(tweenCounts().freed - before.freed, 1u);
  int32_t* different = heapCell<int32_t>(0);
  chain.add(makeTween(kTypeReal32, different, 0, 1, 0, 10));  // another target: untouched
  EXPECT_EQ(chain.size(), 2u);
}

TEST(TweenList, ZeroLengthTweensCompleteAtOnce) {
  TweenList list;
  float* value = heapCell<float>(1.0f);
  // Start and end are both 100, so elapsed time over duration would be 0/0. The tween has to jump
  // to its final value, and unlike one with a length it leaves the list in the same update.
  list.add(makeTween(kTypeReal32, value, 0, 8, 100, 0, kElasticOut));
  list.update(99);
  EXPECT_EQ(*value, 1.0f);
  list.update(100);
  EXPECT_EQ(*value, 8.0f) << "no 0/0 progress, no NaN";
  EXPECT_EQ(list.size(), 0u);
}

// The end wraps to 0x100, numerically below the start. Unsigned subtraction still gives the
// elapsed time, 0 - 0xFFFFFF00 = 256 of 512, hence 5. Comparing the raw values would take the
// tween as ended on its first update.
TEST(TweenList, ProgressIsWrapSafeAcrossTheClockLimit) {
  TweenList list;
  int32_t* value = heapCell<int32_t>(0);
  const uint32_t start = 0xFFFFFF00u;  // 256 ms before the clock wraps
  list.add(makeTween(kTypeInt32, value, 0, 10, start, 512));
  list.update(start);
  list.update(0x00000000u);
  EXPECT_EQ(*value, 5) << "half way, just after the wrap";
  EXPECT_EQ(list.size(), 1u) << "not taken as ended";
  list.update(0x00000100u);
  EXPECT_EQ(*value, 10);
  list.update(0x00000101u);
  EXPECT_EQ(list.size(), 0u);
}

TEST(TweenList, RemovingAnObjectDropsItsTweensUncounted) {
  TweenList list;
  auto* record = static_cast<int32_t*>(GC_MALLOC(16));
  int32_t* elsewhere = heapCell<int32_t>(0);
  // The target lies inside the block, not at its beginning, so removal has to match the whole
  // address range of the object. GC_size supplies that range and may be larger than the 16 bytes
  // requested.
  list.add(makeTween(kTypeInt32, record + 1, 0, 10, 0, 100));
  list.add(makeTween(kTypeInt32, elsewhere, 0, 10, 0, 100));
  const TweenCounts before = tweenCounts();
  list.removeTweensOf(record, GC_size(record));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.at(0)->target, elsewhere);
  EXPECT_EQ(tweenCounts().freed, before.freed);
  EXPECT_EQ(record[1], 0) << "no final value";
}

// Tests switch the running layer's list through this pointer; null stands for no running layer.
// Each test resets it before its local list is destroyed.
TweenList* installedList = nullptr;
class CurrentList : public RunningTweenList {
public:
  TweenList* list() override { return installedList; }
} currentList;

TEST(TweenIn, AcceptsHeapAndGlobalTargetsOnly) {
  TweenList list;
  installedList = &list;
  services().install<RunningTweenList>(&currentList);

  int32_t* member = heapCell<int32_t>(1);
  tweenInInt32(kEaseUniform, member, 9, 0, 100);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list.at(0)->from, 1.0) << "from is the target's value";
  EXPECT_EQ(*member, 1);

  int32_t local = 1;  // a dead frame must never be written later
  tweenInInt32(kEaseUniform, &local, 9, 0, 100);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(local, 9) << "stored at once";

  // Static storage lies outside the collected heap, so this target is accepted only while its
  // range is registered. Without removing the range again, it would stay tweenable for tests that
  // run later in the process.
  static int32_t moduleGlobal = 2;
  addTweenableRange(&moduleGlobal, sizeof moduleGlobal);
  tweenInInt32(kEaseUniform, &moduleGlobal, 7, 0, 100);
  EXPECT_EQ(list.size(), 2u);
  removeTweenableRange(&moduleGlobal);
  EXPECT_FALSE(isTweenableTarget(&moduleGlobal));

  // The service is still installed but returns no list, a different case from having no service at
  // all.
  installedList = nullptr;
  float* later = heapCell<float>(0.0f);
  tweenInReal32(kEaseUniform, later, 4.0f, 0, 100);
  EXPECT_EQ(*later, 4.0f) << "no running layer: set at once";
  services().install<RunningTweenList>(nullptr);
}

// A colour becomes four uint8 tweens, one for each byte. On a little-endian machine red, the top
// byte, is at offset 3. Half way, red and blue rise to 127.5, green falls to 127.5, each stored as
// 0x80, and alpha goes from 0x80 to 0x40. Tweening the 32-bit number as a whole would carry
// between channels.
TEST(TweenIn, ColourTweensItsFourBytesApart) {
  TweenList list;
  installedList = &list;
  services().install<RunningTweenList>(&currentList);
  uint32_t* colour = heapCell<uint32_t>(0x00FF0080);
  tweenInColor(kEaseUniform, colour, 0xFF00FF00, 0, 1000);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.at(0)->target, reinterpret_cast<uint8_t*>(colour) + 3) << "red first";
  EXPECT_EQ(list.at(0)->type, kTypeUint8);
  list.update(0);
  list.update(500);
  EXPECT_EQ(*colour, 0x80808040u) << "each channel rounds on its own";
  list.update(1000);
  EXPECT_EQ(*colour, 0xFF00FF00u);
  services().install<RunningTweenList>(nullptr);
  installedList = nullptr;
}

// The kind is replaced when the tween is created, so the list never holds 99, a kind for which
// easedValue gives nothing.
TEST(TweenIn, UnknownKindsAreDelayedAssignments) {
  TweenList list;
  installedList = &list;
  services().install<RunningTweenList>(&currentList);
  int32_t* value = heapCell<int32_t>(0);
  tweenInInt32(99, value, 5, 0, 100);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.at(0)->easing, kEaseNone);
  services().install<RunningTweenList>(nullptr);
  installedList = nullptr;
}

}  // namespace
}  // namespace quarix
