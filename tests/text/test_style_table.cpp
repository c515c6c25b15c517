// Interning styles (what counts as equal, which CHANGED bits an entry
// keeps, the bound on the table) and the markup stack (merging, popping,
// misnested closing tags, the bound on nesting).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "renderers/log_capture.h"
#include "script/script_string.h"
#include "text/markup_state.h"
#include "text/style_table.h"
#include "text/text_log.h"

namespace quarix {
namespace {

// The record is zeroed before the defaults go in, so a member that setStyleDefaults leaves alone
// is zero and not garbage. The name reference of -1 is the value that table entries carry too.
StyleRecord defaults() {
  StyleRecord style{};
  style.header.nameRef = -1;
  setStyleDefaults(&style);
  return style;
}

// A style with its members set the way a script's assignments set them.
struct Assigned {
  StyleRecord style = defaults();
  // The setters return the object itself, so calls can be chained and the finished record taken
  // from the end: Assigned().size(20).color(0x000000FF).style.
  Assigned& size(float value) { return set(style.fontSize, value, kStyleFontSize); }
  Assigned& bold(int32_t value) { return set(style.bold, value, kStyleBold); }
  Assigned& color(uint32_t value) { return set(style.fontColor, value, kStyleFontColor); }
  Assigned& family(const char* value) { return set(style.family, scriptStringFromUtf8(value), kStyleFamily); }
  template <typename T>
  Assigned& set(T& field, T value, int32_t bit) {
    // Value and bit go together. The bit is set even when the value equals the default, just as a
    // script's assignment does it, and tests below depend on that difference.
    field = value;
    style.changed |= bit;
    return *this;
  }
};

int countOf(const std::string& text, const std::string& line) {
  int count = 0;
  // The search resumes one character after each hit, so overlapping matches would count as well;
  // text without the line gives 0.
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

TEST(StyleInterning, EqualValuesShareTheLowestEntry) {
  StyleTable table;
  StyleRecord made{};
  initStyle(&made);
  EXPECT_EQ(table.intern(made), 0) << "a style with nothing assigned is the default entry";

  StyleRecord emptyFamily = defaults();
  emptyFamily.family = scriptStringFromUtf8("");
  EXPECT_EQ(emptyFamily.family, nullptr);
  emptyFamily.family = copyScriptString(u"");
  EXPECT_EQ(table.intern(emptyFamily), 0) << "an empty string equals none";

  StyleRecord negativeZero = defaults();
  // Negative zero differs from zero in its bits but compares equal, so a comparison of raw memory
  // would add an entry here.
  negativeZero.tracking = -0.0f;
  EXPECT_EQ(table.intern(negativeZero), 0) << "reals compare as numbers";

  const struct {
    const char* why;
    StyleRecord style;
  } distinct[] = {
      {"colour", Assigned().color(0xFF0000FF).style},
      {"family", Assigned().family("DejaVu Serif").style},
      {"size", Assigned().size(12).style},
      {"weight", Assigned().bold(700).style},
  };
  for (const auto& c : distinct) {
    const int32_t number = table.intern(c.style);
    EXPECT_GT(number, 0) << c.why;
    EXPECT_EQ(table.intern(c.style), number) << c.why << ": the second time finds the first entry";
  }
  // The default entry and the four distinct styles; the three records that equalled the default
  // added nothing.
  EXPECT_EQ(table.size(), 5u);
}

// The CHANGED bits take no part in the comparison, so two styles that assigned different members
// can share an entry. The entry then carries the bits of whichever came first, and this test
// follows what that does to a merge.
TEST(StyleInterning, TheFirstStyleInternedKeepsItsChangedBits) {
  StyleTable table;
  // Equal values, but the first also assigned the (default) colour.
  const StyleRecord first = Assigned().size(20).color(0x000000FF).style;
  const StyleRecord second = Assigned().size(20).style;
  const int32_t number = table.intern(first);
  EXPECT_EQ(table.intern(second), number);
  EXPECT_EQ(table.at(number)->changed, kStyleFontSize | kStyleFontColor);

  // So a merge of the second over a red base copies the first's black.
  MarkupState markup(table);
  // The temporary style is gone at the end of this statement, so pushStyle may use the pointer
  // during the call but not after it.
  markup.pushStyle(&Assigned().size(10).color(0xFF0000FF).style);
  markup.pushStyle(&second);
  // The second style assigned just its size, yet it resolves to the shared entry, whose bits name
  // size and colour. Both are copied: 20 replaces 10, and the default black replaces the red.
  EXPECT_EQ(markup.currentStyle().fontColor, 0x000000FFu);
  EXPECT_EQ(markup.currentStyle().fontSize, 20.0f);
}

TEST(StyleInterning, EntriesKeepCopiesOfTheStringsAndNoObjectHeader) {
  StyleTable table;
  StyleRecord style = Assigned().family("DejaVu Sans Mono").style;
  int layer = 0;
  // An address that is not null is all the test needs, to see that interning clears it in the
  // entry.
  style.header.layer = &layer;
  style.header.nameRef = 7;
  const StyleRecord* entry = table.at(table.intern(style));
  ASSERT_NE(entry, nullptr);
  // Changes the characters in place through the style's own pointer. An entry that shared the
  // string instead of copying it would change along with it.
  style.family->assign(u"changed later");
  EXPECT_EQ(toUtf8OrEmpty(entry->family), "DejaVu Sans Mono");
  EXPECT_EQ(entry->header.layer, nullptr);
  EXPECT_EQ(entry->header.nameRef, -1);
  // Valid numbers run from 0 to size() - 1; the check covers the nearest value outside on both
  // sides and expects null.
  EXPECT_EQ(table.at(-1), nullptr);
  EXPECT_EQ(table.at(static_cast<int32_t>(table.size())), nullptr);
}

// A size that is not a number once added an entry at every layout, since
// NaN is never equal to itself.
TEST(StyleInterning, ANotANumberSizeInternsToOneEntry) {
  StyleTable table;
  const StyleRecord style = Assigned().size(std::numeric_limits<float>::quiet_NaN()).style;
  const int32_t number = table.intern(style);
  EXPECT_EQ(table.intern(style), number);
  // The default entry and a single one for NaN, however often it is interned.
  EXPECT_EQ(table.size(), 2u);
}

TEST(StyleInterning, AFullTableHandsOutTheDefaultEntryAndSaysSoOnce) {
  // What has been logged once is remembered beyond a single test, so it is cleared first;
  // otherwise an earlier test could have used up the message counted below.
  forgetLoggedOnceForTesting();
  LogCapture log;
  // The limit includes the default entry. With 3, sizes 1 and 2 take the numbers 1 and 2, and
  // sizes 3 and 4 fall back to 0.
  StyleTable table(3);
  EXPECT_EQ(table.intern(Assigned().size(1).style), 1);
  EXPECT_EQ(table.intern(Assigned().size(2).style), 2);
  EXPECT_EQ(table.intern(Assigned().size(3).style), 0);
  EXPECT_EQ(table.intern(Assigned().size(4).style), 0);
  EXPECT_EQ(table.intern(Assigned().size(2).style), 2) << "entries already there are still found";
  EXPECT_EQ(table.size(), 3u);
  // Two styles were turned away, but the message appears a single time.
  EXPECT_EQ(countOf(log.text(), "too many different styles (3): further ones are drawn in the default style."), 1);
}

class Markup : public ::testing::Test {
protected:
  // The markup state works on this table, so the table is declared before it. The three styles
  // below assign different members (size, weight and colour), which lets a test see which of them
  // contributed to the current style.
  StyleTable table;
  MarkupState markup{table};
  const StyleRecord base = Assigned().size(14).style;
  const StyleRecord a = Assigned().bold(700).style;
  const StyleRecord b = Assigned().color(0xFF0000FF).style;
};

TEST_F(Markup, PushingMergesOnlyTheAssignedFields) {
  // A reset leads back to entry 0, the default style.
  EXPECT_EQ(markup.resetCurrentStyle(), 0);
  markup.pushStyle(&base);
  markup.pushStyle(&a);
  EXPECT_EQ(markup.currentStyle().fontSize, 14.0f) << "a leaves the size it did not assign";
  EXPECT_EQ(markup.currentStyle().bold, 700);
  EXPECT_EQ(table.at(markup.currentStyleIndex())->fontSize, 14.0f);
  // The stack holds the numbers of the styles as they were pushed. The merged result is interned
  // separately and reached through currentStyleIndex.
  EXPECT_EQ(markup.styleStack(), (std::vector<int32_t>{table.intern(base), table.intern(a)}));
  markup.pushStyle(nullptr);
  EXPECT_EQ(markup.styleStack().size(), 2u);
}

TEST_F(Markup, PoppingAnEmptyStackOrAStyleNotStackedChangesNothing) {
  LogCapture log;
  const int32_t current = markup.resetCurrentStyle();
  EXPECT_EQ(markup.popStyle(table.intern(a)), current);
  markup.pushStyle(&base);
  const int32_t withBase = markup.currentStyleIndex();
  // Looking up b adds it to the table but not to the stack, so there is nothing to pop and the
  // current style keeps its number.
  EXPECT_EQ(markup.popStyle(table.intern(b)), withBase) << "a closing tag that matches nothing";
  EXPECT_EQ(markup.popStyle(-1), withBase);
  EXPECT_EQ(markup.styleStack().size(), 1u);
  EXPECT_EQ(log.text().find("incorrectly nested"), std::string::npos);
}

TEST_F(Markup, ClosingAnOuterStyleFirstDisablesItUntilTheNextReset) {
  LogCapture log;
  markup.resetCurrentStyle();
  markup.pushStyle(&base);
  markup.pushStyle(&a);
  markup.pushStyle(&b);
  const int32_t numberA = table.intern(a);
  // a lies between base and b. Popping it turns its place into -1 and leaves b where it is, where
  // a pop from the top would shorten the stack.
  markup.popStyle(numberA);
  EXPECT_EQ(countOf(log.text(), "warning: styles are incorrectly nested."), 1);
  EXPECT_EQ(markup.styleStack(), (std::vector<int32_t>{table.intern(base), -1, table.intern(b)}));
  // Rebuilt from the defaults and what is left: the base and b.
  EXPECT_EQ(markup.currentStyle().fontSize, 14.0f);
  EXPECT_EQ(markup.currentStyle().bold, 400);
  EXPECT_EQ(markup.currentStyle().fontColor, 0xFF0000FFu);

  // b is on top, so it is removed in the regular way and its red goes with it. The -1 beneath it
  // is not cleared away.
  markup.popStyle(table.intern(b));
  EXPECT_EQ(markup.styleStack(), (std::vector<int32_t>{table.intern(base), -1}));
  EXPECT_EQ(markup.currentStyle().fontColor, 0x000000FFu);
  // a is no longer on the stack under its number, so a second closing tag finds nothing and gives
  // no further warning.
  markup.popStyle(numberA);
  EXPECT_EQ(markup.styleStack().size(), 2u) << "the disabled entry stays";
  EXPECT_EQ(countOf(log.text(), "incorrectly nested"), 1);
  markup.resetCurrentStyle();
  EXPECT_TRUE(markup.styleStack().empty());
}

// The current style of one layout, once interned, is the entry a later
// style object with the same values finds. With no CHANGED bits of its own
// that entry merged nothing, and the object's text vanished (size 0).
TEST_F(Markup, AStyleEqualToAnEarlierCurrentStyleStillMergesItsValues) {
  markup.resetCurrentStyle();
  markup.pushStyle(&base);
  markup.pushStyle(&a);
  // Holds the same values as base and a merged, which were interned as the current style by the
  // pushes above, so this lookup finds that older entry. The reset below empties the stack, so
  // size 14 can come from nowhere but that entry.
  const StyleRecord both = Assigned().size(14).bold(700).style;
  markup.resetCurrentStyle();
  markup.pushStyle(&both);
  EXPECT_EQ(markup.currentStyle().fontSize, 14.0f);
  EXPECT_EQ(markup.currentStyle().bold, 700);
}

TEST_F(Markup, NestingDeeperThanTheLimitIsIgnoredAndSaidOnce) {
  forgetLoggedOnceForTesting();
  LogCapture log;
  markup.resetCurrentStyle();
  // Alternating the two styles means the last accepted push, number 255 counting from 0, is b. The
  // ten after it are refused.
  for (size_t i = 0; i < kStyleStackLimit + 10; ++i) markup.pushStyle(i % 2 == 0 ? &a : &b);
  EXPECT_EQ(markup.styleStack().size(), kStyleStackLimit);
  EXPECT_EQ(countOf(log.text(), "styles are nested more than 256 deep: the deeper ones are ignored."), 1);
  // With b on top this is a regular pop that shortens the stack by one; had a been the last
  // accepted, it would have left a -1 in the middle instead.
  markup.popStyle(table.intern(b));
  EXPECT_EQ(markup.styleStack().size(), kStyleStackLimit - 1);
}

}  // namespace
}  // namespace quarix
