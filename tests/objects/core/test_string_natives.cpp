/*
 * Tests of the string natives, mostly as tables whose rows go through one loop. Two conventions
 * run through them. An empty text is normally a null ScriptString pointer, which natives both
 * return and accept, though an allocated empty string must behave the same. Texts consist of
 * UTF-16 units, so lengths and positions count units, while the tests write and read UTF-8 through
 * str() and utf8(). Some natives build a new string and others take the address of a variable and
 * may grow its string in place, so several tests compare pointers as well as texts.
 */
#include "objects/core/string_natives.h"

#include <string>

#include <gtest/gtest.h>

#include "test_helpers.h"

namespace quarix {
namespace {

using test::str;
using test::utf8;

class StringNativesTest : public ::testing::Test {
protected:
  void SetUp() override { gcInit(); }

  // Shows a list as one string, so that a single comparison covers the number, order and content
  // of its elements: splitting "a,,b" gives "[a][][b]". A missing cell or null pointer shows as
  // "<null>", so "[]" proves that the element is an actual empty string.
  static std::string joined(const MapHandle* list) {
    std::string text;
    for (int32_t key = 0; key < integerKeyCount(list); ++key) {
      const MapCell* cell = findCell(list, key);
      text += "[" + (cell && cell->pointer ? utf8(static_cast<const ScriptString*>(cell->pointer)) : std::string("<null>")) + "]";
    }
    return text;
  }
};

// The count 0x7FFFFFFF added to the start 2 would pass the int32 maximum, so stringMid cannot
// simply add the two to find the end. For stringChr, 0x10041 keeps 0x0041, which is "A".
TEST_F(StringNativesTest, SlicesAndTheirBounds) {
  // The natives run while the table is built and the loop only compares. Soundex, worked out: in
  // "Tymczak" m gives 5, the adjacent c and z share one 2, and k adds another 2 because the vowel
  // a separates them, so T522. In "Pfister" the f has the code of P and is skipped, leaving s, t
  // and r as 2, 3 and 6.
  struct Row {
    ScriptString* result;
    const char* expected;
    const char* why;
  } rows[] = {
      {stringLeft(str("abc"), 5), "abc", "left longer than the text"},
      {stringLeft(str("abc"), 0), "", "left 0"},
      {stringRight(str("abc"), 3), "abc", "right whole"},
      {stringRight(str("abc"), 2), "bc", "right 2"},
      {stringMidFrom(str("abc"), 3), "", "mid at the end"},
      {stringMidFrom(str("abc"), -1), "", "mid before the start"},
      {stringMid(str("abcdef"), 2, 100), "cdef", "mid runs out"},
      {stringMid(str("abcdef"), 2, 0x7FFFFFFF), "cdef", "a count near int32 max does not overflow"},
      {stringMid(str("abcdef"), 1, 2), "bc", "mid count"},
      {stringUpper(str("abé z")), "ABé Z", "only a-z change"},
      {stringLower(str("ÀBC")), "Àbc", "only A-Z change"},
      {stringTrim(str(" \t a b \n")), "a b", "trim"},
      {stringLtrim(str("  a ")), "a ", "ltrim"},
      {stringRtrim(str("  a ")), "  a", "rtrim"},
      {stringRepeat(str("ab"), 3), "ababab", "repeat"},
      {stringRepeat(str("ab"), 0), "", "repeat 0"},
      {stringChr(65), "A", "chr"},
      {stringChr(0x10041), "A", "chr keeps the low 16 bits"},
      {stringConcatList(2, str("a"), static_cast<ScriptString*>(nullptr)), "a(null)", "concat writes (null)"},
      {stringConcatList(0), "", "concat of nothing"},
      {stringSoundex(str("Robert")), "R163", "soundex"},
      {stringSoundex(str("Tymczak")), "T522", "a vowel between same codes"},
      {stringSoundex(str("Pfister")), "P236", "same code as the first letter"},
      {stringSoundex(str("123")), "0000", "no letters"},
  };
  // utf8() reads a null string as "", so this loop cannot tell null from an allocated empty text;
  // the check after it does.
  for (const Row& row : rows) EXPECT_EQ(utf8(row.result), row.expected) << row.why;
  EXPECT_EQ(stringLeft(str("abc"), 0), nullptr) << "empty results are null";
}

TEST_F(StringNativesTest, RepeatRefusesHugeResults) {
  // Eight units times 0x7FFFFFFF is 17179869176, far beyond a 32-bit length.
  EXPECT_EQ(stringRepeat(str("abcdefgh"), 0x7FFFFFFF), nullptr);
}

// Results of 2^31 units would wrap a text's 32-bit length: refused before
// any of it is made, with the input kept.
TEST_F(StringNativesTest, ReplaceAndJoinRefuseResultsLongerThanATextCanBe) {
  // 65536 matches replaced by 32768 units each make 2^16 * 2^15 = 2^31 units, the first length
  // that is refused.
  ScriptString* wide = stringRepeat(str("x"), 32768);
  ScriptString* text = stringRepeat(str("a"), 65536);
  ScriptString* replaced = stringReplaceFrom(text, str("a"), wide, 0, true);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(stringLength(replaced), 65536u) << "the text as it was";

  // 65536 commas split into 65537 empty elements, which need 65536 separators when joined. With
  // wide that is again 2^31 units, and with "-" it is 65536. A refused join gives null, whereas a
  // refused replace gives back the text.
  MapHandle* list = stringSplit(stringRepeat(str(","), 65536), str(","));
  ASSERT_EQ(integerKeyCount(list), 65537);
  EXPECT_EQ(stringJoin(list, wide), nullptr);
  EXPECT_EQ(stringLength(stringJoin(list, str("-"))), 65536u) << "a join that fits";
}

TEST_F(StringNativesTest, SearchAndReplace) {
  // The last argument turns case sensitivity on: with false "L" matches the first "l" at 2, with
  // true it matches nothing.
  EXPECT_EQ(stringInstr(str("Hello"), str("L"), 0, false), 2);
  EXPECT_EQ(stringInstr(str("Hello"), str("L"), 0, true), -1);
  EXPECT_EQ(stringInstr(str("abc"), str("b"), 3, true), -1);
  EXPECT_EQ(stringInstr(str("abcb"), str("b"), 2, true), 3);
  EXPECT_EQ(stringInstr(nullptr, str("b"), 0, true), -1);
  // The search from the end still takes the start as a lower bound: "b" stands at 1 and 4, so a
  // start of 3 finds 4 and a start of 5 finds nothing.
  EXPECT_EQ(stringInstrrev(str("abcabc"), str("b"), 3, true), 4);
  EXPECT_EQ(stringInstrrev(str("abcabc"), str("b"), 5, true), -1);
  EXPECT_EQ(stringInstrrev(str("aBc"), str("b"), 0, false), 1);

  // The short form ignores case and so replaces "X" too; the next line shows the case-sensitive
  // form leaving it.
  EXPECT_EQ(utf8(stringReplace(str("aXbx"), str("x"), str("-"))), "a-b-");
  EXPECT_EQ(utf8(stringReplaceFrom(str("aXbx"), str("x"), str("-"), 0, true)), "aXb-");
  EXPECT_EQ(utf8(stringReplace(str("aaa"), str("a"), str("aa"))), "aaaaaa") << "replacements not searched again";
  // A null replacement deletes the match. The "x" at 1 lies before the start 2 and stays; the one
  // at 3 goes.
  EXPECT_EQ(utf8(stringReplaceFrom(str("axax"), str("x"), nullptr, 2, true)), "axa");
  EXPECT_EQ(utf8(stringReplaceFrom(str("abc"), str("b"), str("-"), 9, true)), "abc") << "start beyond: a copy";
}

// The symbols next to the letters, "[" and "{" or "@" and "`", differ by 0x20 just as upper and
// lower case do. Folding by that bit without a range check would find "{" at 0 in the
// fourth-symbol row instead of at 3. In "Éé" the position 1 counts UTF-16 units; in UTF-8 bytes it
// would be 2.
TEST_F(StringNativesTest, SearchesIgnoringCaseFoldOnlyAsciiLettersAndKeepPositions) {
  struct Row {
    const char* text;
    const char* find;
    int32_t start;
    int32_t instr, instrrev;
  } rows[] = {
      {"xABcabC", "abc", 0, 1, 4},
      {"xABcabC", "abc", 2, 4, 4},
      {"xABcabC", "ABC", 5, -1, -1},      // the last one starts before 5
      {"abC", "ABC", 0, 0, 0},            // the whole text
      {"zzab", "AB", 0, 2, 2},            // at the very end
      {"ab", "ABC", 0, -1, -1},           // longer than the text
      {"Éé", "é", 0, 1, 1},               // no folding outside A-Z
      {"[@`{", "{", 0, 3, 3},             // neighbours of the letter ranges stay apart
      {"a@", "`", 0, -1, -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(stringInstr(str(row.text), str(row.find), row.start, false), row.instr) << row.text << " / " << row.find;
    EXPECT_EQ(stringInstrrev(str(row.text), str(row.find), row.start, false), row.instrrev)
        << row.text << " / " << row.find;
  }

  // These rows ignore case. With start 3 in "aXbxcX" the "X" at 1 stays and the matches at 3 and 5
  // are replaced, giving "aXb-c-".
  struct Replacement {
    const char* text;
    const char* find;
    const char* with;
    int32_t start;
    const char* expected;
  } replacements[] = {
      {"aXbxcX", "x", "--", 0, "a--b--c--"},
      {"aXbxcX", "x", "", 0, "abc"},
      {"aXbxcX", "x", "-", 3, "aXb-c-"},          // the text before the start is kept
      {"XX", "x", "", 0, ""},                     // nothing left
      {"abAB", "ab", "abab", 0, "abababab"},      // longer replacement, not searched again
      {"ÉéE", "é", "-", 0, "É-E"},
      {"abc", "Q", "-", 0, "abc"},                // no match: the text as it was
  };
  for (const Replacement& row : replacements) {
    EXPECT_EQ(utf8(stringReplaceFrom(str(row.text), str(row.find), str(row.with), row.start, false)), row.expected)
        << row.text << " / " << row.find;
  }
}

TEST_F(StringNativesTest, ComparingWithALiteral) {
  struct Row {
    const char* text;
    const char* literal;
    bool equal;
  } rows[] = {
      {"abc", "abc", true}, {"abc", "abd", false}, {"ab", "abc", false}, {"abc", "ab", false},
      {"", "", true},       {"", "a", false},      {"a", "", false},     {"hé", "hé", true},
      {"hé", "he", false},  {"hé", "hée", false},  {"ahé", "bhé", false},
  };
  for (const Row& row : rows) {
    // An empty row passes null, the usual form of an empty text. The literal is UTF-8 while the
    // text is UTF-16, so lengths cannot be compared directly: "hé" is 3 bytes but 2 units.
    EXPECT_EQ(stringEqCstr(*row.text ? str(row.text) : nullptr, row.literal), row.equal)
        << "'" << row.text << "' == '" << row.literal << "'";
  }
  EXPECT_TRUE(stringEqCstr(nullptr, nullptr));
  EXPECT_FALSE(stringEqCstr(str("a"), nullptr));
}

TEST_F(StringNativesTest, SplitDsplitJoin) {
  // A text with n separators gives n + 1 elements, so a trailing separator leaves an empty last
  // one. An empty text or a null separator gives a null list instead.
  EXPECT_EQ(joined(stringSplit(str("a,,b"), str(","))), "[a][][b]");
  EXPECT_EQ(joined(stringSplit(str("a,"), str(","))), "[a][]");
  EXPECT_EQ(joined(stringSplit(str("a"), str(","))), "[a]");
  EXPECT_EQ(stringSplit(str(""), str(",")), nullptr);
  EXPECT_EQ(stringSplit(str("a"), nullptr), nullptr);
  // This variant keeps the separators as elements of their own.
  EXPECT_EQ(joined(stringDsplit(str("a,b"), str(","))), "[a][,][b]");
  // The scan resumes after the two colons it matched, so ":::" is one separator and the third
  // colon belongs to "c".
  EXPECT_EQ(joined(stringSplit(str("a::b:::c"), str("::"))), "[a][b][:c]") << "occurrences do not overlap";
  EXPECT_EQ(utf8(stringJoin(stringSplit(str("x,y,z"), str(",")), str("+"))), "x+y+z");
  EXPECT_EQ(utf8(stringJoin(stringSplit(str("x,y"), str(",")), nullptr)), "xy");
  EXPECT_EQ(stringJoin(nullptr, str(",")), nullptr);
  // Two commas give three empty elements and so two separators, "ab" twice. Without a separator
  // the result has no units and is null.
  EXPECT_EQ(utf8(stringJoin(stringSplit(str(",,"), str(",")), str("ab"))), "abab") << "empty elements, separators only";
  EXPECT_EQ(stringJoin(stringSplit(str(",,"), str(",")), nullptr), nullptr) << "nothing at all";
}

TEST_F(StringNativesTest, ComparisonsOrderEmptyFirst) {
  struct Row {
    const char* a;
    const char* b;
    bool lt, le, gt, ge, eq;
  } rows[] = {
      {"", "a", true, true, false, false, false},
      {"", "", false, true, false, true, true},
      {"b", "a", false, false, true, true, false},
      {"a", "b", true, true, false, false, false},
      {"a", "", false, false, true, true, false},
      {"ab", "a", false, false, true, true, false},
      {"\xC3\xA9", "z", false, false, true, true, false},  // code-unit order, not a locale's
  };
  for (const Row& row : rows) {
    // An empty a becomes null but an empty b becomes an allocated empty string, so the row with
    // two empty texts checks that both forms compare as equal.
    ScriptString* a = *row.a ? str(row.a) : nullptr;
    ScriptString* b = *row.b ? str(row.b) : str("");
    EXPECT_EQ(stringLt(a, b), row.lt) << row.a << " < " << row.b;
    EXPECT_EQ(stringLe(a, b), row.le) << row.a << " <= " << row.b;
    EXPECT_EQ(stringGt(a, b), row.gt) << row.a << " > " << row.b;
    EXPECT_EQ(stringGe(a, b), row.ge) << row.a << " >= " << row.b;
    EXPECT_EQ(stringEq(a, b), row.eq) << row.a << " == " << row.b;
    EXPECT_EQ(stringNe(a, b), !row.eq) << row.a << " != " << row.b;
  }
  EXPECT_TRUE(stringEqCstr(nullptr, ""));
  EXPECT_TRUE(stringEqCstr(str("hé"), "hé"));
  EXPECT_TRUE(stringNot(nullptr));
  EXPECT_FALSE(stringNot(str("x")));
}

TEST_F(StringNativesTest, AssignmentAndIndexing) {
  ScriptString* variable = nullptr;
  stringAppendAssign(&variable, str("ab"));
  EXPECT_EQ(utf8(variable), "ab") << "an empty variable receives a copy";
  // Kept to show that the append changes the existing string: the variable still points to the
  // same object afterwards.
  ScriptString* same = variable;
  stringAppendAssign(&variable, str("c"));
  EXPECT_EQ(variable, same) << "text grows in place";
  EXPECT_EQ(utf8(variable), "abc");
  // Source and target are the same string here, so a target cleared before the source is read
  // would lose the text.
  stringAssign(&variable, variable);
  EXPECT_EQ(utf8(variable), "abc") << "assigning a string to its own variable keeps it";
  stringAssign(&variable, str(""));
  EXPECT_EQ(variable, nullptr);
  stringAssignCstr(&variable, "x");
  EXPECT_EQ(utf8(variable), "x");

  ScriptString* text = str("abc");
  *stringIndex(text, 1) = u'Z';
  EXPECT_EQ(utf8(text), "aZc");
  // Index 3 is one past the last unit of "abc". It yields a spare unit outside the text, so
  // writing to it leaves the text alone, and the next out-of-range access clears it again.
  char16_t* spare = stringIndex(text, 3);
  EXPECT_EQ(*spare, 0);
  *spare = u'Q';
  EXPECT_EQ(*stringIndex(nullptr, 0), 0) << "the spare unit is cleared at each use";
  EXPECT_EQ(utf8(text), "aZc");
}

// Both appending natives grow the variable's own string: a long run of
// appends moves the text a few dozen times at most, not once per append.
TEST_F(StringNativesTest, AppendsGrowTheStringGeometrically) {
  struct Row {
    const char* name;
    // Lambdas without captures convert to plain function pointers, which lets both natives share
    // one signature and one loop.
    void (*append)(ScriptString** variable, const ScriptString* piece);
  } rows[] = {
      {"+=", [](ScriptString** variable, const ScriptString* piece) { stringAppendAssign(variable, piece); }},
      {"s = s + e", [](ScriptString** variable, const ScriptString* piece) { stringAppendTo(variable, *variable, piece); }},
  };
  constexpr int kAppends = 200000;
  for (const Row& row : rows) {
    ScriptString* variable = nullptr;
    const ScriptString* piece = str("xy");
    const char16_t* text = nullptr;
    int moves = 0;
    for (int i = 0; i < kAppends; ++i) {
      row.append(&variable, piece);
      // Compares the address of the text, not of the string object. The first append counts as a
      // move because the previous address is null.
      if (variable->data() != text) ++moves;
      text = variable->data();
    }
    ASSERT_NE(variable, nullptr) << row.name;
    EXPECT_EQ(variable->size(), 2u * kAppends) << row.name;
    EXPECT_EQ(utf8(variable).substr(2 * kAppends - 4), "xyxy") << row.name;
    // Growing from 2 to 400000 units takes about 18 doublings, or about 30 steps at a factor of
    // 1.5, so 40 leaves room for either. Growth by a fixed amount would go far past it.
    EXPECT_LE(moves, 40) << row.name;
  }
}

// `left` is what the + read; the variable may hold another string by the
// time the right side is worked out.
TEST_F(StringNativesTest, AppendToTakesTheSumWhenTheVariableChanged) {
  ScriptString* variable = str("old");
  ScriptString* left = variable;
  // The variable still holds the string that was read as left, so the append may extend it in
  // place.
  stringAppendTo(&variable, left, str("+x"));
  EXPECT_EQ(variable, left) << "the variable's own string grows";
  EXPECT_EQ(utf8(variable), "old+x");

  ScriptString* before = str("before");
  variable = str("replaced");
  // The variable no longer holds the left side, so extending it would give "replaced!". The sum
  // must go into a new string, because before may still be in use elsewhere.
  stringAppendTo(&variable, before, str("!"));
  EXPECT_EQ(utf8(variable), "before!");
  EXPECT_EQ(utf8(before), "before") << "the left side is not changed";
  EXPECT_NE(variable, before);

  variable = str("x");
  stringAppendTo(&variable, nullptr, nullptr);
  EXPECT_EQ(variable, nullptr) << "an empty sum is stored as null";
  stringAppendTo(&variable, variable, str("a"));
  EXPECT_EQ(utf8(variable), "a");
  // The appended piece is the string being grown, so its length and units must be taken as they
  // were before the append.
  stringAppendTo(&variable, variable, variable);
  EXPECT_EQ(utf8(variable), "aa") << "a string appended to itself";
  // With no variable to store into, the call only has to return.
  stringAppendTo(nullptr, str("a"), str("b"));
}

TEST_F(StringNativesTest, CodesAndDistances) {
  EXPECT_EQ(stringOrd(nullptr), 0);
  EXPECT_EQ(stringOrd(str("é")), 0xE9);
  EXPECT_EQ(stringLengthNative(str("héllo")), 5);
  // Delete "f" and insert "n": two edits.
  EXPECT_EQ(stringLevenshtein(str("flaw"), str("lawn")), 2);
  // The weights are insertion, replacement and deletion. Building "abc" from nothing takes 3
  // insertions at 2 each, 6; on the next line, emptying "ab" takes 2 deletions at 3 each, also 6.
  EXPECT_EQ(stringLevenshteinWeighted(nullptr, str("abc"), 2, 1, 1), 6);
  EXPECT_EQ(stringLevenshteinWeighted(str("ab"), nullptr, 1, 1, 3), 6);
  EXPECT_EQ(stringLevenshtein(str("a"), str("A")), 1) << "case matters";
  const std::string units255(255, 'x');
  const std::string units256(256, 'x');
  EXPECT_EQ(stringLevenshtein(str(units255.c_str()), str("")), 255);
  // 255 units are accepted and 256 are not; -1 cannot be mistaken for a distance.
  EXPECT_EQ(stringLevenshtein(str(units256.c_str()), str("a")), -1);
  // 255 deletions at 0x7FFFFFFF each exceed int32, so the sum has to be held in a wider type or
  // capped as it grows.
  EXPECT_EQ(stringLevenshteinWeighted(str(units255.c_str()), str(""), 1, 1, 0x7FFFFFFF), 0x7FFFFFFF)
      << "a distance beyond int32 saturates";
  const std::string lorem = utf8(loremIpsum());
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(lorem.rfind("Lorem ipsum dolor sit amet, consectetur", 0), 0u);
  EXPECT_EQ(lorem.substr(lorem.size() - 27), "mollit anim id est laborum.");
  EXPECT_EQ(lorem.find('\n'), std::string::npos) << "one line";
}

}  // namespace
}  // namespace quarix
