/*
 * Checks the pooled, garbage-collected script strings: taking and releasing them, what the
 * collector may reclaim, and the helpers that make, compare, parse and convert them. A string
 * comes from the pool when one is there and is allocated otherwise, and the counters recycled,
 * allocated and finalized tell which path was taken. The pool is shared by the whole process, so
 * tests that depend on exact counts or on a certain string coming back drain it first. The helper
 * tests run tables of cases in which null and empty text are told apart with care.
 */
#include "script/script_string.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gc.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include "../common/temp_dir.h"
#include "support/log.h"
#include "support/memory.h"

namespace quarix {
namespace {

using namespace std::string_literals;

// The pool outlives each test, so strings left in it by one test can be handed to the next.
class ScriptStringTest : public ::testing::Test {
protected:
  // The collector has to be up before a test makes its first string, because string records live
  // on the collected heap.
  void SetUp() override { gcInit(); }

  // Takes strings until the pool is empty, so a test starts with a known pool.
  static void drainPool() {
    // A take that leaves recycled unchanged was served by a new allocation, which proves the pool
    // was empty. With three strings pooled, three takes raise the counter and the fourth ends the
    // loop. The strings taken are dropped, not released, since releasing them would fill the pool
    // again.
    for (;;) {
      const PoolCounts before = scriptStringPoolCounts();
      newScriptString();
      if (scriptStringPoolCounts().recycled == before.recycled) return;
    }
  }

  // The length is passed along with the pointer, so text with NULs inside is kept whole. The
  // result is not released here and is left to the caller or the collector.
  static ScriptString* make(std::u16string_view text) {
    ScriptString* string = newScriptString();
    string->assign(text.data(), text.size());
    return string;
  }
};

TEST_F(ScriptStringTest, ReleasedStringIsTakenAgainWithItsOldText) {
  drainPool();
  ScriptString* first = make(u"old text");
  const PoolCounts before = scriptStringPoolCounts();
  releaseScriptString(first);
  ScriptString* again = newScriptString();
  // The pool was drained, so the string just released is the only one it can hand out, and
  // comparing addresses is enough.
  EXPECT_EQ(again, first);
  EXPECT_EQ(stringView(again), u"old text") << "a recycled string keeps its text until assigned";
  EXPECT_EQ(scriptStringPoolCounts().recycled, before.recycled + 1);
  EXPECT_EQ(scriptStringPoolCounts().allocated, before.allocated);
  releaseScriptString(nullptr);  // ignored
}

TEST_F(ScriptStringTest, SecondReleaseDoesNotPoolTwice) {
  drainPool();
  test::TempDir dir;
  // The log goes to a file of this test's own, so the whole content can be compared: one warning
  // for two releases shows that the first release logged nothing.
  setLogFilePath(dir.file("log.txt"));
  ScriptString* string = make(u"x");
  releaseScriptString(string);
  releaseScriptString(string);
  setLogFilePath("");
  EXPECT_EQ(test::readFile(dir.file("log.txt")), "warning: releaseScriptString: the string is already in the pool.\n");
  ScriptString* first = newScriptString();
  // The first take emptied the pool again, so this one must be a new allocation. Had the second
  // release been pooled too, both takes would return the same address.
  ScriptString* second = newScriptString();
  EXPECT_EQ(first, string);
  EXPECT_NE(second, string) << "two owners would share one string";
}

TEST_F(ScriptStringTest, NewStringsAreCountedAndCollectable) {
  drainPool();
  const PoolCounts before = scriptStringPoolCounts();
  ScriptString* string = newScriptString();
  EXPECT_NE(string, nullptr);
  // This holds only because the pool is empty. With a string waiting in it, recycled would rise
  // instead.
  EXPECT_EQ(scriptStringPoolCounts().allocated, before.allocated + 1);
  EXPECT_GT(gcObjectSize(string), 0u) << "the record lives on the collected heap";
}

// Kept out of line so no pointer to these strings stays on the test's stack.
__attribute__((noinline)) void makeUnreferencedStrings(int count) {
  for (int i = 0; i < count; ++i) newScriptString()->assign(40, u'z');
}

TEST_F(ScriptStringTest, CollectorCountsUnreleasedStringsAndKeepsPooledOnes) {
  drainPool();
  const PoolCounts before = scriptStringPoolCounts();
  makeUnreferencedStrings(2000);
  gcCollect();
  // Only a rise is asked for, not 2000: the collector scans conservatively, so a stale word in a
  // register or on the stack can keep some strings alive.
  EXPECT_GT(scriptStringPoolCounts().finalized, before.finalized) << "the sweep counts reclaimed strings";

  // Released strings are reachable only through the pool: a collection must
  // not reclaim them, or the next allocations would overwrite their text.
  constexpr int kPooled = 200;
  std::vector<ScriptString*> made;
  // Each text is 30 copies of a letter that cycles through A to Z, so string 27 holds B and the
  // check below can tell neighbours apart.
  for (int i = 0; i < kPooled; ++i) made.push_back(make(std::u16string(30, static_cast<char16_t>(u'A' + i % 26))));
  for (ScriptString*& string : made) {
    releaseScriptString(string);
    string = nullptr;  // the pool holds the only reference
  }
  gcCollect();
  // Had the collection reclaimed a pooled string, these blocks would land on its memory and fill
  // it with 0xAB. One size matches the record, the other the text, whose 30 units take 60 bytes.
  for (int i = 0; i < 5000; ++i) {
    std::memset(trackedNew(sizeof(ScriptString), "test"), 0xAB, sizeof(ScriptString));
    std::memset(trackedNew(64, "test"), 0xAB, 64);
  }
  int intact = 0;
  // The pool hands back the last released string first, so the texts are expected in reverse. The
  // first take should be string 199, and 199 % 26 is 17, the letter R. A pool with another order
  // would fail here even with all texts intact.
  for (int i = kPooled - 1; i >= 0; --i) {
    if (stringView(newScriptString()) == std::u16string(30, static_cast<char16_t>(u'A' + i % 26))) ++intact;
  }
  EXPECT_EQ(intact, kPooled);
}

// Strings queue no finaliser: a loop that only makes strings, with no main
// loop to run finalisers, has its dead strings reclaimed (and counted) by
// the collector alone, and empty strings, whose words are nearly all zero,
// are counted too.
TEST_F(ScriptStringTest, DeadStringsAreReclaimedWithoutFinalisers) {
  drainPool();
  // Earlier garbage is collected and waiting finalisers are run first, so that a finaliser found
  // waiting later can only come from the strings made below.
  GC_gcollect();
  GC_invoke_finalizers();
  const PoolCounts before = scriptStringPoolCounts();
  makeUnreferencedStrings(3000);
  for (int i = 0; i < 3000; ++i) newScriptString()->clear();
  GC_gcollect();
  EXPECT_EQ(GC_should_invoke_finalizers(), 0) << "a string queued a finaliser";
  // New strings reuse the swept memory.
  makeUnreferencedStrings(6000);
  // The counters are read after the second batch because the collector sweeps lazily: dead strings
  // may not be visited until later allocations need their blocks.
  const PoolCounts after = scriptStringPoolCounts();
  // Some 6000 strings were dropped before the collection. The margin of 1000 leaves room for those
  // held by stale pointers or not yet swept.
  EXPECT_GT(after.finalized, before.finalized + 1000) << "dead strings were not reclaimed";
  // A string can be reclaimed at most once for each time it was allocated, so a higher count would
  // mean that the sweep took free fragments for strings.
  EXPECT_LE(after.finalized, after.allocated) << "free memory was counted as strings";
}

// One result with its expectation. The text is compared only when the result is not null, so rows
// expecting null carry an empty text that is never looked at.
struct MadeCase {
  ScriptString* made;
  bool null;
  std::u16string text;
  const char* why;
};

TEST_F(ScriptStringTest, MakingStrings) {
  ScriptString* empty = make(u"");
  ScriptString* hello = make(u"h\u00E9llo");
  // Making a string from empty UTF-8, std::string or wide text gives null, and so does trimming
  // down to nothing, while copying an empty string gives an empty string. The int64 row uses 1 <<
  // 40 because its low 32 bits are zero, so a narrowed value would print 0.
  const MadeCase cases[] = {
      {copyScriptString(static_cast<const ScriptString*>(nullptr)), true, u"", "copy of null"},
      {copyScriptString(empty), false, u"", "copy of an empty string is an empty string"},
      {copyScriptString(hello), false, u"h\u00E9llo", "copy"},
      {copyScriptString(u"wide"), false, u"wide", "copy of wide text"},
      {copyScriptString(nullptr), true, u"", "copy of null wide text"},
      {scriptStringFromUtf8(nullptr), true, u"", "UTF-8 null"},
      {scriptStringFromUtf8(""), true, u"", "UTF-8 empty"},
      {scriptStringFromUtf8("h\xC3\xA9"), false, u"h\u00E9", "UTF-8 decoded"},
      {scriptStringFromUtf8("plain ascii"), false, u"plain ascii", "ASCII, byte for unit"},
      {scriptStringFromUtf8("ascii then \xC3\xA9"), false, u"ascii then \u00E9", "ASCII up to a multi-byte character"},
      {scriptStringFromStdString(""), true, u"", "std::string empty"},
      {scriptStringFromStdString("a\0b"s), false, u"a\0b"s, "std::string keeps NULs"},
      {scriptStringFromStdString("ascii then \xC3\xA9 then \xF0\x9F\x99\x82"), false,
       u"ascii then \u00E9 then \U0001F642", "std::string decoded past its ASCII start"},
      {scriptStringFromWide(u""), true, u"", "wide empty"},
      {scriptStringFromWide(static_cast<const char16_t*>(nullptr)), true, u"", "wide null"},
      {scriptStringFromWide(std::u16string(u"w")), false, u"w", "wide string"},
      {scriptStringFromInt32(-2147483647 - 1), false, u"-2147483648", "int32"},
      {scriptStringFromInt64(int64_t{1} << 40), false, u"1099511627776", "all 64 bits, not the low 32"},
      {scriptStringFromReal(0.1f), false, u"0.1", "%.7g"},
      {scriptStringFromReal(2.5e10f), false, u"2.5e+10", "%.7g exponent form"},
      {trimString(nullptr), true, u"", "trim null"},
      {trimString(empty), true, u"", "trim empty"},
      {trimString(make(u" \t\r\n")), true, u"", "trim white space only"},
      {trimString(make(u"  a b\t")), false, u"a b", "trim both ends, inner space kept"},
  };
  for (const MadeCase& c : cases) {
    // The null check stands apart from the text check, so a null where text was expected is
    // reported without being dereferenced.
    EXPECT_EQ(c.made == nullptr, c.null) << c.why;
    if (c.made != nullptr) {
      EXPECT_EQ(stringView(c.made), c.text) << c.why;
    }
  }
  EXPECT_NE(copyScriptString(hello), hello) << "a copy is a new string";
}

struct EqualCase {
  const char16_t* a;
  const char16_t* b;
  bool equal;
  const char* why;
};

TEST_F(ScriptStringTest, ReadingStrings) {
  // Null has to pass through as a null string, because a u16string_view cannot be built from a
  // null pointer.
  auto maybe = [](const char16_t* text) { return text == nullptr ? nullptr : make(text); };
  const EqualCase cases[] = {
      {nullptr, u"", true, "null equals empty"},
      {nullptr, nullptr, true, "null equals null"},
      {u"a", u"A", false, "case-sensitive"},
      {u"ab", u"ab", true, "same units"},
      {u"ab", u"abc", false, "different length"},
  };
  for (const EqualCase& c : cases) EXPECT_EQ(stringsEqual(maybe(c.a), maybe(c.b)), c.equal) << c.why;

  EXPECT_TRUE(isEmptyString(nullptr));
  EXPECT_TRUE(isEmptyString(make(u"")));
  EXPECT_FALSE(isEmptyString(make(u" ")));
  EXPECT_EQ(stringLength(nullptr), 0u);
  // U+1F600 lies outside the basic plane and is stored as a surrogate pair, so one character
  // counts as two.
  EXPECT_EQ(stringLength(make(u"\U0001F600")), 2u) << "UTF-16 units";

  EXPECT_EQ(stringToInt32(nullptr), 0);
  EXPECT_EQ(stringToInt64(nullptr), 0);
  EXPECT_EQ(stringToReal(nullptr), 0.0);
  // Leading white space is skipped and reading stops at the first character that does not fit, so
  // the trailing x is ignored.
  EXPECT_EQ(stringToInt32(make(u" -42x")), -42);
  // The text is read as a real number before it becomes an integer. Reading digits alone would
  // stop at the point and give 1.
  EXPECT_EQ(stringToInt64(make(u"1.5e+07")), 15000000);
  EXPECT_EQ(stringToReal(make(u" 2.5")), 2.5);
}

TEST_F(ScriptStringTest, ConversionsOfStrings) {
  EXPECT_EQ(toUtf8OrEmpty(nullptr), "");
  // The s suffix keeps the NUL in both literals. Three units become four bytes, since U+00E9 takes
  // two in UTF-8.
  EXPECT_EQ(toUtf8OrEmpty(make(u"a\0\u00E9"s)), "a\0\xC3\xA9"s);
  EXPECT_EQ(toWideOrEmpty(nullptr), u"");
  EXPECT_EQ(toWideOrEmpty(make(u"w")), u"w");
  EXPECT_EQ(escapeWideForDisplay(nullptr), "(null)");
  EXPECT_EQ(escapeWideForDisplay(make(u"\n\\")), "\\n\\\\");
  EXPECT_EQ(escapeWideForDisplay(make(u"a\0'"s)), "a\\0\\'");
}

// Each thread takes, fills, checks and releases strings: a string handed to
// two threads at once would show another thread's text.
void* churnStrings(void* argument) {
  // The argument is not an address: it carries the character that this thread writes, a different
  // one for each thread.
  const auto id = static_cast<char16_t>(reinterpret_cast<uintptr_t>(argument));
  // The count lives on the heap because it must outlast the thread. The joining test reads it and
  // deletes it.
  auto* failures = new int(0);
  for (int i = 0; i < 20000; ++i) {
    ScriptString* string = newScriptString();
    string->assign(8, id);
    // Between taking and releasing, the string belongs to this thread alone, so any other text
    // means it was handed out twice.
    if (stringView(string) != std::u16string(8, id)) ++*failures;
    releaseScriptString(string);
  }
  return failures;
}

TEST_F(ScriptStringTest, PoolIsSafeAcrossThreads) {
  std::vector<pthread_t> threads(8);
  for (size_t i = 0; i < threads.size(); ++i) {
    // gc.h redirects pthread_create to the collector's wrapper.
    ASSERT_EQ(pthread_create(&threads[i], nullptr, churnStrings, reinterpret_cast<void*>(uintptr_t{'a' + i})), 0);
  }
  for (pthread_t thread : threads) {
    void* result = nullptr;
    pthread_join(thread, &result);
    auto* failures = static_cast<int*>(result);
    EXPECT_EQ(*failures, 0);
    delete failures;
  }
  // With the threads joined nothing else touches the pool. A string pooled twice could come out
  // twice, and the set would then hold fewer than eight addresses.
  std::set<ScriptString*> distinct;
  for (int i = 0; i < 8; ++i) distinct.insert(newScriptString());
  EXPECT_EQ(distinct.size(), 8u) << "no string sits in the pool twice";
}

}  // namespace
}  // namespace quarix
