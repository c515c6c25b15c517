/*
 * Checks boxed script values: how they are pooled and reclaimed, and how they and their type codes
 * are turned into text. A box pairs a type code with a payload, and a string payload belongs to
 * the box, so releasing a box also feeds the string pool; the pooling tests therefore drain both
 * pools first. Names of types beyond the basic ones come from a lookup installed in the service
 * registry, which is shared state and is reset after each test. The text tests are tables of
 * value, expected text and reason.
 */
#include "script/var.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include <gc.h>
#include <gtest/gtest.h>

#include "support/datetime.h"
#include "support/memory.h"
#include "script/value_text.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

class VarTest : public ::testing::Test {
protected:
  void SetUp() override { gcInit(); }
  // The lookup is taken out again after each test, so a test that expects no running layer does
  // not find one left by another.
  void TearDown() override { services().install<TypeNameLookup>(nullptr); }

  static ScriptString* make(std::u16string_view text) {
    ScriptString* string = newScriptString();
    string->assign(text.data(), text.size());
    return string;
  }

  static void drainPools() {
    // The condition takes a box first and then compares the counter, so the loop runs while boxes
    // still come from the pool and ends on the first new allocation. The step reads the counter
    // again so that each take is judged on its own.
    for (PoolCounts before = boxedVarPoolCounts(); (newBoxedVar(kTypeInt32), boxedVarPoolCounts().recycled != before.recycled);
         before = boxedVarPoolCounts()) {
    }
    // The string pool is emptied the same way, because releasing a box with a string puts that
    // string there and the tests expect to get that very one back.
    for (PoolCounts before = scriptStringPoolCounts(); (newScriptString(), scriptStringPoolCounts().recycled != before.recycled);
         before = scriptStringPoolCounts()) {
    }
  }
};

// The type code only labels the box, while T decides how writePayload stores the value. The two
// have to agree for the value to read back, as kTypeInt8 does with an int8_t.
template <typename T>
VAR* box(TypeCode type, T value) {
  VAR* v = newBoxedVar(type);
  writePayload(*v, value);
  return v;
}

struct BoxCase {
  VAR* box;
  const char* text;
  const char* why;
};

TEST_F(VarTest, EachTypeBoxesToItsText) {
  // The values sit at the edges of their types, where a wrong width or sign would show. The colour
  // 0xFF8000C0 has its top bit set, so it would print as -8388416 if it were read as signed.
  // Reading 0.1f with 15 digits would give 0.100000001490116, which is why real32 stops at seven.
  const BoxCase cases[] = {
      {box(kTypeBool, uint8_t{1}), "1", "bool"},
      {box(kTypeInt8, int8_t{-5}), "-5", "int8 sign-extended"},
      {box(kTypeInt16, int16_t{-300}), "-300", "int16"},
      {box(kTypeInt32, int32_t{-70000}), "-70000", "int32"},
      {box(kTypeUint8, uint8_t{200}), "200", "uint8"},
      {box(kTypeUint16, uint16_t{65535}), "65535", "uint16"},
      {box(kTypeUint32, uint32_t{4294967295u}), "4294967295", "uint32"},
      {box(kTypeColor, uint32_t{0xFF8000C0u}), "4286578880", "color as unsigned"},
      {box(kTypeUint64, std::numeric_limits<uint64_t>::max()), "18446744073709551615", "uint64"},
      {box(kTypeInt64, std::numeric_limits<int64_t>::min()), "-9223372036854775808", "int64"},
      {box(kTypeDatetime, int64_t{63000000000}), "63000000000", "datetime prints its seconds"},
      {box(kTypeTimeUnix, int64_t{1700000000}), "1700000000", "time_unix"},
      {box(kTypeReal32, 0.1f), "0.1", "real32 %.7g"},
      {box(kTypeReal64, 0.1), "0.1", "real64 %.15g"},
      {box(kTypeString, make(u"it's")), "'it\\'s'", "string escaped between apostrophes"},
      {box(kTypeString, static_cast<ScriptString*>(nullptr)), "''", "null string"},
      {box(kTypeCstr, static_cast<const char*>("c")), "", "cstr has no text"},
      {box(kTypeVar, int64_t{0}), "", "var outside the range"},
      {box(kTypeVec3, int64_t{0}), "", "value types have no text"},
  };
  for (const BoxCase& c : cases) EXPECT_EQ(varToText(c.box), c.text) << c.why;
  EXPECT_EQ(varToText(nullptr), "");
}

TEST_F(VarTest, ReleasedBoxIsReusedAndReleasesItsString) {
  drainPools();
  ScriptString* text = make(u"held");
  VAR* v = box(kTypeString, text);
  releaseBoxedVar(v);
  // Reading the box after its release works here because it stays in the pool and nobody has taken
  // it yet. Clearing the pointer keeps the next owner of the box from reaching a string that now
  // belongs to the pool.
  EXPECT_EQ(v->payload.string, nullptr) << "the pointer is cleared";
  EXPECT_EQ(newScriptString(), text) << "the box's string went back to the pool";
  VAR* again = newBoxedVar(kTypeReal64);
  // The box comes back for a different type than it had before, so a reused box must not depend on
  // its old code.
  EXPECT_EQ(again, v);
  EXPECT_EQ(again->type, kTypeReal64) << "the new type code is stored";
  releaseBoxedVar(nullptr);  // ignored
}

TEST_F(VarTest, SecondReleaseOfABoxChangesNothing) {
  drainPools();
  ScriptString* text = make(u"once");
  VAR* v = box(kTypeString, text);
  releaseBoxedVar(v);
  releaseBoxedVar(v);
  EXPECT_EQ(newBoxedVar(kTypeInt32), v);
  // The take above emptied the pool, so this one has to be a new allocation. The same reasoning
  // applies to the string below.
  EXPECT_NE(newBoxedVar(kTypeInt32), v) << "the box sits in the pool once";
  EXPECT_EQ(newScriptString(), text);
  EXPECT_NE(newScriptString(), text) << "its string was released once";
}

// Kept out of line so no pointer to these boxes stays on the test's stack.
// Their payloads are zero: all words but the first are zero, as in a free
// fragment of the collector's.
__attribute__((noinline)) void makeUnreferencedBoxes(int count) {
  // Several codes are mixed, including 30, which is not a basic type, so that recognising dead
  // boxes cannot depend on one kind of payload.
  static const TypeCode types[] = {kTypeInt32, kTypeReal64, kTypeBool, kTypeString, 30};
  for (int i = 0; i < count; ++i) newBoxedVar(types[i % 5])->payload.integer = 0;
}

// Boxes queue no finaliser: a loop that only makes values, with no main
// loop to run finalisers, has its dead boxes reclaimed and counted by the
// collector alone, whatever their payload; free memory is never counted.
TEST_F(VarTest, DeadBoxesAreReclaimedWithoutFinalisers) {
  drainPools();
  GC_gcollect();
  // Finalisers left from earlier work are run now, otherwise the check for waiting ones below
  // could fail because of them.
  GC_invoke_finalizers();
  const PoolCounts before = boxedVarPoolCounts();
  makeUnreferencedBoxes(3000);
  GC_gcollect();
  EXPECT_EQ(GC_should_invoke_finalizers(), 0) << "a box queued a finaliser";
  // New boxes reuse the swept memory.
  makeUnreferencedBoxes(6000);
  const PoolCounts after = boxedVarPoolCounts();
  // Half of the first 3000 boxes is enough, since the conservative collector may keep some and may
  // not have swept all blocks yet.
  EXPECT_GT(after.finalized, before.finalized + 1500) << "dead boxes were not reclaimed";
  // Reused boxes do not raise allocated, so it is the upper limit for boxes that can have died.
  EXPECT_LE(after.finalized, after.allocated) << "free memory was counted as boxes";
}

// Stands in for the running layer and knows just two codes, kTypeCstr and 30. For the rest it
// returns false and leaves the name untouched, which typeCodeName turns into "variant-unknown".
class LookupForTest : public TypeNameLookup {
public:
  bool nameOf(TypeCode code, std::string* name) override {
    if (code == kTypeCstr) *name = "cstr";
    else if (code == 30) *name = "my_class";
    else return false;
    return true;
  }
} lookupForTest;

struct NameCase {
  TypeCode code;
  const char* name;
  const char* why;
};

TEST_F(VarTest, TypeCodeNames) {
  // The argument is a pointer to a code, and null gives the bare word with no type after it.
  EXPECT_EQ(typeCodeName(nullptr), "variant");
  const NameCase withoutLayer[] = {
      {kTypeBool, "variant-bool", "basic name"},
      {kTypeTimeUnix, "variant-time_unix", "basic name"},
      {kTypeString, "variant-string", "basic name"},
      {kTypeNone, "variant-unknown", "none"},
      {kTypeCstr, "variant-unknown", "looked up, but no running layer"},
  };
  // This table has to run before the lookup is installed: kTypeCstr is unknown here and gets its
  // name only in the second table.
  for (const NameCase& c : withoutLayer) EXPECT_EQ(typeCodeName(&c.code), c.name) << c.why;

  services().install<TypeNameLookup>(&lookupForTest);
  const NameCase withLayer[] = {
      {kTypeCstr, "variant-cstr", "descriptor name from the running layer"},
      {30, "variant-my_class", "user class"},
      {31, "variant-unknown", "no descriptor"},
      {kTypeInt64, "variant-int64", "basic names need no lookup"},
  };
  for (const NameCase& c : withLayer) EXPECT_EQ(typeCodeName(&c.code), c.name) << c.why;
  // A box is passed here in place of a pointer to a code, and the name follows the type code
  // stored in it.
  EXPECT_EQ(typeCodeName(box(30, int64_t{0})), "variant-my_class");
}

struct DebugCase {
  std::string text;
  const char* expected;
  const char* why;
};

TEST_F(VarTest, ValueDebugTexts) {
  // The arrays stand for memory of the given element type, and the index counts elements: index 1
  // of the shorts is two bytes in and reads -2. The same bytes are read as uint8 and as int8, and
  // only the unsigned reading adds the character.
  const uint8_t bytes[] = {65, 7};
  const int16_t shorts[] = {1, -2};
  const uint32_t colors[] = {0xFF8000C0u};
  const double reals[] = {0.5, 1.0 / 3.0};
  const bool flags[] = {false, true};
  ScriptString* strings[] = {nullptr, make(u""), make(u"a\tb")};
  VAR* boxes[] = {nullptr, box(kTypeInt32, int32_t{5}), box(kTypeString, make(u"s"))};
  // Null and empty strings both show as (null) here, unlike varToText, which gives two apostrophes
  // for a null string. A null array is answered before any element is read.
  const DebugCase cases[] = {
      {valueDebugText(kTypeUint8, bytes, 0), "65 ('A')", "printable byte shows its character"},
      {valueDebugText(kTypeUint8, bytes, 1), "7", "control byte only the number"},
      {valueDebugText(kTypeInt8, bytes, 0), "65", "int8"},
      {valueDebugText(kTypeInt16, shorts, 1), "-2", "index scales by the element size"},
      {valueDebugText(kTypeBool, flags, 1), "1", "bool"},
      {valueDebugText(kTypeColor, colors, 0), "#ff8000c0 (r=255, g=128, b=0, alpha=192)", "color bytes from the top"},
      {valueDebugText(kTypeReal64, reals, 1), "0.333333333333333", "real64"},
      {valueDebugText(kTypeString, strings, 0), "(null)", "null string"},
      {valueDebugText(kTypeString, strings, 1), "(null)", "empty string"},
      {valueDebugText(kTypeString, strings, 2), "'a\\tb'", "escaped string"},
      {valueDebugText(kTypeVar, boxes, 0), "(null)", "null box"},
      {valueDebugText(kTypeVar, boxes, 1), "5 (typeof='variant-int32')", "box value and its type"},
      {valueDebugText(kTypeVar, boxes, 2), "'s' (typeof='variant-string')", "string box"},
      {valueDebugText(kTypeVec3, reals, 0), "(unknown)", "no text for other types"},
      {valueDebugText(kTypeInt32, nullptr, 0), "(unknown)", "no array"},
  };
  for (const DebugCase& c : cases) EXPECT_EQ(c.text, c.expected) << c.why;
}

TEST_F(VarTest, DateValuesPrintInStyle24) {
  // The time_unix values are shown in local time, so the zone is fixed to keep the expected texts
  // the same on every machine. The call to tzset makes the C library take up the changed variable.
  setenv("TZ", "UTC", 1);
  tzset();
  // The day count is widened to 64 bits before it is multiplied, so the seconds cannot overflow an
  // int. The time of day adds 45296 seconds, which is 12:34:56.
  const int64_t dates[] = {int64_t{daysFromCivil(2020, 1, 2)} * 86400 + 12 * 3600 + 34 * 60 + 56};
  const int64_t times[] = {0, 86400 + 3600};
  EXPECT_EQ(valueDebugText(kTypeDatetime, dates, 0), "2/1/2020 12:34:56 PM");
  // The day comes before the month, both unpadded, and the clock has twelve hours: hour 0 prints
  // as 12 AM, and 90000 seconds is one day and one hour, so 01:00:00 AM on 2 January.
  EXPECT_EQ(valueDebugText(kTypeTimeUnix, times, 0), "1/1/1970 12:00:00 AM") << "time_unix read as local time";
  EXPECT_EQ(valueDebugText(kTypeTimeUnix, times, 1), "2/1/1970 01:00:00 AM");
}

}  // namespace
}  // namespace quarix
