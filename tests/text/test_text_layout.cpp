// The layout engine on glyphs of known sizes (layout_fixture.h): where
// lines break (line feeds, wrapping at spaces and inside long words, the cut
// without wrapping), the box's height, the first visible line and
// character, alignment, the ellipsis, masking, formatting marks, composed
// macron vowels, markup (escapes, entities, tags, attributes, stacking and
// misnesting) and the span index.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "renderers/log_capture.h"
#include "text/markup_parse.h"
#include "text/style_table.h"
#include "text/text_layout.h"
#include "layout_fixture.h"

namespace quarix {
namespace {

// Counts the places where part occurs in text. After a match the search moves on by one character,
// so overlapping matches count too: "aa" is found twice in "aaa". The log tests use it to tell a
// message written once from one that is repeated.
size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct BreakCase {
  const char* reason;
  std::u16string text;
  float width;
  bool wordWrap;
  const char* lines;  // each line's characters, "|" between lines
  // One width for each expected line, with trailing spaces left out. Its size is also the expected
  // number of lines.
  std::vector<float> widths;
};

// Characters are 10 wide, spaces 5.
const BreakCase kBreaks[] = {
    {"one line", u"ab", 1000, true, "ab", {20}},
    {"a line feed ends a line", u"ab\ncd", 1000, true, "ab|cd", {20, 20}},
    {"wrapped after the space; the line is as wide as its word", u"abc def", 46, true, "abc |def", {30, 30}},
    {"a word wider than the box breaks before the character that passes it", u"abcdefgh", 35, true,
     "abc|def|gh", {30, 30, 20}},
    {"without wrapping the line is cut where a character would pass the box", u"abcdefgh", 35, false,
     "abc|def|gh", {30, 30, 20}},
    {"without wrapping a space cut off goes with neither line", u"abc def", 30, false, "abc|def", {30, 30}},
    {"a break at the last space of several words", u"ab cd ef", 60, true, "ab cd |ef", {45, 20}},
    {"spaces before a line feed are trailing ones", u"ab  \ncd", 1000, true, "ab  |cd", {20, 20}},
    {"a character wider than the box stays on a line of its own (wrapping)", u"ab", 5, true, "a|b", {10, 10}},
    {"a character wider than the box stays on a line of its own (cut)", u"ab", 5, false, "a|b", {10, 10}},
    {"a tab is three times its advance", u"a\tb", 1000, true, "a<0009>b", {35}},
};

// A line is full when the next character would end past the width; ending exactly on it still
// fits. In 46, "abc def" reaches 30, 35 with the space and 45 with d, but e would end at 55. The
// line goes back to the last space and keeps it, and its width stays 30. In 60, "ab cd ef" has e
// ending exactly at 60, so it is f, at 70, that forces the break.
TEST(TextLayout, LinesBreakAtLineFeedsWrapsAndCuts) {
  for (const BreakCase& row : kBreaks) {
    LayoutFixture layout;
    layout.request.width = row.width;
    layout.request.wordWrap = row.wordWrap;
    const LayoutResult& result = layout.lay(row.text);
    EXPECT_EQ(layout.lines(), row.lines) << row.reason;
    // The loop below indexes result.lines by the table's count, so a mismatch has to end the test
    // here. The rows after it are then not run.
    ASSERT_EQ(result.lines.size(), row.widths.size()) << row.reason;
    for (size_t i = 0; i < row.widths.size(); ++i) {
      EXPECT_FLOAT_EQ(result.lines[i].width, row.widths[i]) << row.reason << ", line " << i;
      EXPECT_FLOAT_EQ(result.lines[i].y, 20.0f * static_cast<float>(i)) << row.reason << ", line " << i;
    }
    EXPECT_EQ(result.lineCount, static_cast<int32_t>(row.widths.size())) << row.reason;
    EXPECT_EQ(result.lastVisibleLine, result.lineCount - 1) << row.reason;
    EXPECT_TRUE(result.lines.back().lastLine) << row.reason;
  }
}

// The text has no line feed, yet the line ends with a record for one. It has no width and no glyph
// but is counted, which makes charCount 3 for two letters. Code that walks the records has to
// expect this extra one.
TEST(TextLayout, TwoLettersMakeOneSpanOfThreeRecords) {
  LayoutFixture layout;
  const LayoutResult& result = layout.lay(u"ab");
  ASSERT_EQ(result.lines.size(), 1u);
  const TextLine& line = result.lines[0];
  ASSERT_EQ(line.spans.size(), 1u);
  const std::vector<TextGlyph>& records = line.spans[0].glyphs;
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].code, u'\n');
  EXPECT_FLOAT_EQ(records[2].advance, 0.0f);
  EXPECT_EQ(records[2].glyph, nullptr) << "a line feed draws nothing without formatting marks";
  EXPECT_FLOAT_EQ(records[1].x, 10.0f);
  EXPECT_EQ(records[1].previousLength, 1);
  EXPECT_TRUE(line.paragraphEnd);
  EXPECT_TRUE(line.lastLine);
  EXPECT_EQ(line.firstChar, 0);
  EXPECT_EQ(line.charCount, 3);
  EXPECT_FLOAT_EQ(line.height, 20.0f);
  EXPECT_FLOAT_EQ(result.nativeWidth, 20.0f);
  EXPECT_FLOAT_EQ(result.nativeHeight, 20.0f);
  // This is the largest int32_t value, the result here for a text that is shown to its end.
  EXPECT_EQ(result.lastVisibleCharacter, 2147483647);
}

// The space the line broke at stays in the line's records and in charCount, 4 for "abc ", so the
// next line starts at source index 4. The counts used for spreading room leave it out: no inner
// space, and three characters in gapCount. The second line also has charCount 4, for "def" and the
// closing line feed.
TEST(TextLayout, AWrappedLineKeepsItsSpaceAsATrailingOne) {
  LayoutFixture layout;
  layout.request.width = 46;
  const LayoutResult& result = layout.lay(u"abc def");
  ASSERT_EQ(result.lines.size(), 2u);
  const TextLine& first = result.lines[0];
  EXPECT_EQ(first.firstChar, 0);
  EXPECT_EQ(first.charCount, 4);
  EXPECT_EQ(first.spaceCount, 0);
  EXPECT_EQ(first.gapCount, 3);
  EXPECT_FALSE(first.paragraphEnd);
  EXPECT_FALSE(first.lastLine);
  EXPECT_EQ(result.lines[1].firstChar, 4);
  EXPECT_EQ(result.lines[1].charCount, 4);
}

// Lines are 20 high. In a box of 30 the first ends at 20 and fits, while the second would end at
// 40. That second line is still kept, flagged as overflow and counted in lineCount and
// lastVisibleLine, and the layout stops there, so c gets no line.
TEST(TextLayout, TheBoxHeightEndsTheLayoutWithAnOverflowingLine) {
  LayoutFixture layout;
  layout.request.height = 30;
  const LayoutResult& result = layout.lay(u"a\nb\nc");
  EXPECT_EQ(layout.lines(), "a|b");
  ASSERT_EQ(result.lines.size(), 2u);
  EXPECT_FALSE(result.lines[0].overflow);
  EXPECT_TRUE(result.lines[1].overflow);
  EXPECT_EQ(result.lineCount, 2);
  EXPECT_EQ(result.lastVisibleLine, 1);
  EXPECT_FLOAT_EQ(result.nativeHeight, 20.0f) << "the overflowing line is not part of the height";
}

// The first visible line is a zero-based index. Dropped lines leave their mark on the numbers:
// lineCount is still 5 and lastVisibleLine is 4, both counted over the whole text, and firstChar
// is 4 because "a\nb\n" comes before c. The y positions start again from 0 at the first line kept.
TEST(TextLayout, LinesBeforeTheFirstVisibleOneAreLaidOutAndDropped) {
  LayoutFixture layout;
  layout.request.firstVisibleLine = 2;
  const LayoutResult& result = layout.lay(u"a\nb\nc\nd\ne");
  EXPECT_EQ(layout.lines(), "c|d|e");
  ASSERT_EQ(result.lines.size(), 3u);
  EXPECT_FLOAT_EQ(result.lines[0].y, 0.0f);
  EXPECT_FLOAT_EQ(result.lines[2].y, 40.0f);
  EXPECT_EQ(result.lines[0].firstChar, 4);
  EXPECT_EQ(result.lineCount, 5);
  EXPECT_EQ(result.lastVisibleLine, 4);
}

TEST(TextLayout, CharactersBeforeTheFirstVisibleOneAreSkippedButTagsTakeEffect) {
  LayoutFixture layout;
  layout.request.firstVisibleCharacter = 3;
  // The comma operator makes lay() run before lines() reads the result it left in the fixture.
  EXPECT_EQ((layout.lay(u"abcdef"), layout.lines()), "def");
  EXPECT_EQ(layout.result.lines[0].spans[0].glyphs[0].charIndex, 3);

  LayoutFixture tagged;
  tagged.styles.add(u"big") = sizedStyle(40.0f);
  // The position counts source characters, tags included: "<big>" takes 0 to 4 and a is 5, so 6
  // starts at b. The skipped tag must still open its style, or the letters shown would have the
  // base size.
  tagged.request.firstVisibleCharacter = 6;
  tagged.lay(u"<big>abc");
  EXPECT_EQ(tagged.lines(), "bc");
  EXPECT_FLOAT_EQ(styleAt(tagged.result.lines[0].spans[0].style)->fontSize, 40.0f);
}

// Both kinds of refusal give empty results, but lastVisibleLine tells them apart: 0 for a box
// without room, the largest int32_t for a missing style. The row that is not a number matters
// because such a value fails every ordering comparison, so a plain test for zero or less would let
// it through.
TEST(TextLayout, NoBoxOrNoStyleLeavesNoLines) {
  struct Row {
    const char* reason;
    float width, height;
    bool style;
    int32_t lastVisibleLine;
  } rows[] = {
      {"no width", 0, 100, true, 0},
      {"a negative height", 100, -5, true, 0},
      {"a width that is not a number", std::nanf(""), 100, true, 0},
      {"no style", 100, 100, false, 2147483647},
  };
  for (const Row& row : rows) {
    LayoutFixture layout;
    layout.request.width = row.width;
    layout.request.height = row.height;
    if (!row.style) layout.request.baseStyle = nullptr;
    const LayoutResult& result = layout.lay(u"ab");
    EXPECT_TRUE(result.lines.empty()) << row.reason;
    EXPECT_TRUE(result.spans.empty()) << row.reason;
    EXPECT_EQ(result.lineCount, 0) << row.reason;
    EXPECT_EQ(result.lastVisibleLine, row.lastVisibleLine) << row.reason;
    EXPECT_FLOAT_EQ(result.nativeWidth, 0.0f) << row.reason;
  }
}

TEST(TextLayout, ZeroLineSpacingStillEnds) {
  for (bool wrap : {true, false}) {
    LayoutFixture layout;
    layout.base.lineSpacing = 0.0f;
    // changed marks the fields a style sets. The base style adds its flag with |= so that the
    // flags it already has stay set.
    layout.base.changed |= kStyleLineSpacing;
    // A width of 5 is narrower than any of the letters, so each line has to take one character
    // anyway to move forward. With no line spacing the lines use up none of the height either: all
    // three fit in a box 1 high, and the end of the text is what ends the layout.
    layout.request.width = 5;
    layout.request.height = 1;
    layout.request.wordWrap = wrap;
    layout.lay(u"abc");
    EXPECT_EQ(layout.lines(), "a|b|c") << "wrap " << wrap;
  }
}

// Expected placement for one alignment of the same wrapped text. The spare room is 60 - 45 = 15 on
// the first line and 60 - 20 = 40 on the second. Centring halves it, giving 7.5 and 20, and right
// alignment uses all of it as x.
struct AlignCase {
  const char* reason;
  int32_t align;
  std::vector<float> lineX;            // each line's x
  // With full alignment the space grows from 5 to 20, so c moves from 25 to 40. With loose
  // alignment the space gets 6 of the 15, and the other 9 are shared by the four gaps between five
  // counted characters, 2.25 each: b is at 12.25, the space at 24.5 and c at 24.5 + 5 + 6 + 2.25 =
  // 37.75.
  std::vector<float> firstLineRecords; // the first line's record positions
  // A line whose records are placed again counts its trailing space: 60 + 5 = 65 for full and
  // loose, 45 + 5 = 50 for the unknown value. Left, centre and right only move the line and keep
  // 45.
  float firstLineWidth;
};

// "ab cd ef" in 60 wraps to "ab cd " (45 wide, one inner space, five
// counted characters) and "ef".
const AlignCase kAlignments[] = {
    {"left", kAlignLeft, {0, 0}, {0, 10, 20, 25, 35, 45}, 45},
    {"centre", kAlignCentre, {7.5f, 20}, {0, 10, 20, 25, 35, 45}, 45},
    {"right", kAlignRight, {15, 40}, {0, 10, 20, 25, 35, 45}, 45},
    {"full: the spare room goes to the inner space; the last line stays", kAlignFull, {0, 0},
     {0, 10, 20, 40, 50, 60}, 65},
    {"loose: 40% to the spaces, 60% between the characters", kAlignLoose, {0, 0},
     {0, 12.25f, 24.5f, 37.75f, 50, 60}, 65},
    {"another value re-places without extra room", 9, {0, 0}, {0, 10, 20, 25, 35, 45}, 50},
};

TEST(TextLayout, LinesAlignByTheirFirstSpansStyle) {
  for (const AlignCase& row : kAlignments) {
    LayoutFixture layout;
    layout.base.align = row.align;
    layout.base.changed |= kStyleAlign;
    layout.request.width = 60;
    const LayoutResult& result = layout.lay(u"ab cd ef");
    ASSERT_EQ(result.lines.size(), 2u) << row.reason;
    for (size_t i = 0; i < row.lineX.size(); ++i) EXPECT_FLOAT_EQ(result.lines[i].x, row.lineX[i]) << row.reason;
    const std::vector<TextGlyph>& records = result.lines[0].spans[0].glyphs;
    ASSERT_EQ(records.size(), row.firstLineRecords.size()) << row.reason;
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_FLOAT_EQ(records[i].x, row.firstLineRecords[i]) << row.reason << ", record " << i;
    }
    EXPECT_FLOAT_EQ(result.lines[0].width, row.firstLineWidth) << row.reason;
    // The native width has to reach the line's right edge, its offset included: right alignment
    // puts that edge at 15 + 45 = 60.
    EXPECT_GE(result.nativeWidth, result.lines[0].x + result.lines[0].width) << row.reason;
  }
}

// The index runs over the whole layout and does not start again with each line: the tags split the
// second line into spans 1 and 2. A span's x is measured within its line, so c is at 10, just
// after b, and closing the tag brings the base weight of 400 back.
TEST(TextLayout, TheSpanIndexListsEverySpanInTextOrder) {
  LayoutFixture layout;
  StyleRecord& bold = layout.styles.add(u"b");
  bold.bold = 700;
  // Flagging bold alone leaves the other fields of this record out of the merge with the base
  // style.
  bold.changed = kStyleBold;
  const LayoutResult& result = layout.lay(u"a\n<b>b</b>c");
  ASSERT_EQ(result.spans.size(), 3u);
  const int32_t lines[] = {0, 1, 1};
  const char16_t first[] = {u'a', u'b', u'c'};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(result.spans[i]->spanIndex, static_cast<int32_t>(i));
    EXPECT_EQ(result.spans[i]->lineIndex, lines[i]);
    EXPECT_EQ(result.spans[i]->glyphs[0].code, first[i]);
  }
  EXPECT_EQ(styleAt(result.spans[1]->style)->bold, 700);
  EXPECT_EQ(styleAt(result.spans[2]->style)->bold, 400);
  EXPECT_FLOAT_EQ(result.spans[2]->x, 10.0f);
}

struct MarkupCase {
  const char* reason;
  std::u16string text;
  std::u16string shown;                // the records' codes, the line feed left out
  // The number of source characters behind each shown one. It runs in parallel with shown and
  // charIndices: "\\<" in the table is two characters in the text, so the next index is 2.
  std::vector<int16_t> sourceLengths;
  std::vector<int32_t> charIndices;
};

const MarkupCase kMarkup[] = {
    {"escapes", u"\\<\\>\\\\", u"<>\\", {2, 2, 2}, {0, 2, 4}},
    {"an entity", u"&lt;", u"<", {4}, {0}},
    {"entities compare exactly", u"&LT;", u"&LT;", {1, 1, 1, 1}, {0, 1, 2, 3}},
    {"every entity", u"&amp;&quot;&apos;&gt;", u"&\"'>", {5, 6, 6, 4}, {0, 5, 11, 17}},
    {"a backslash before anything else", u"\\a", u"\\a", {1, 1}, {0, 1}},
    {"an ampersand that starts no entity", u"a&b;", u"a&b;", {1, 1, 1, 1}, {0, 1, 2, 3}},
    {"a tag naming no style is counted, not drawn", u"a<zz>b", u"ab", {1, 1}, {0, 5}},
    {"an attribute in double quotes may hold >", u"<b x=\"1>2\">c", u"c", {1}, {11}},
    {"an attribute in single quotes, an unquoted one", u"<b x='>' y=3>c", u"c", {1}, {13}},
    {"a closing tag with nothing open", u"a</b>b", u"ab", {1, 1}, {0, 5}},
    {"an empty tag", u"a<>b", u"ab", {1, 1}, {0, 3}},
};

TEST(TextLayout, MarkupDecodesEscapesEntitiesAndTags) {
  for (const MarkupCase& row : kMarkup) {
    LayoutFixture layout;
    StyleRecord& bold = layout.styles.add(u"b");
    bold.bold = 700;
    bold.changed = kStyleBold;
    layout.lay(row.text);
    std::u16string shown;
    std::vector<int16_t> lengths;
    std::vector<int32_t> indices;
    for (const TextLine& line : layout.result.lines) {
      for (const TextSpan& span : line.spans) {
        for (const TextGlyph& record : span.glyphs) {
          // The line feed laid out at the end of the text would otherwise follow each row's
          // expected characters.
          if (record.code == u'\n') continue;
          shown += static_cast<char16_t>(record.code);
          lengths.push_back(record.sourceLength);
          indices.push_back(record.charIndex);
        }
      }
    }
    EXPECT_EQ(shown, row.shown) << row.reason;
    EXPECT_EQ(lengths, row.sourceLengths) << row.reason;
    EXPECT_EQ(indices, row.charIndices) << row.reason;
  }
}

// A tag that names no style still ends the span, so a and b are in two spans that share one style.
// Its nine characters count for the line: 1 + 9 + 1, and 1 for the line feed, make 12.
TEST(TextLayout, ATagNamingNoStyleIsLoggedAndKeepsTheStyle) {
  LogCapture log;
  LayoutFixture layout;
  layout.lay(u"a<nothing>b");
  EXPECT_TRUE(log.contains("style 'nothing' not found.")) << log.text();
  const TextLine& line = layout.result.lines[0];
  ASSERT_EQ(line.spans.size(), 2u);
  EXPECT_EQ(line.spans[0].style, line.spans[1].style);
  EXPECT_EQ(line.charCount, 12);
}

// The unfinished tag runs to the end of the text and takes the closing line feed with it, so the
// line has no line feed record. The end of the text alone must then finish the line and mark it as
// a paragraph's end.
TEST(TextLayout, ATextEndingInsideATagEndsItsLine) {
  LayoutFixture layout;
  layout.lay(u"ab<b");
  ASSERT_EQ(layout.result.lines.size(), 1u);
  EXPECT_EQ(layout.lines(), "ab");
  EXPECT_TRUE(layout.result.lines[0].paragraphEnd);
  EXPECT_EQ(layout.result.lineCount, 1);
  EXPECT_EQ(layout.result.lines[0].spans.back().glyphs.back().code, u'b') << "the tag took the line feed";
}

// A span's style is the base with the open styles laid over it, each changing the fields it flags.
// So b has both the size 40 of the outer tag and its own colour, c drops the colour but keeps the
// size, and d is back to the base.
TEST(TextLayout, StackedStylesMergeOverTheBase) {
  LayoutFixture layout;
  layout.styles.add(u"big") = sizedStyle(40.0f);
  StyleRecord& red = layout.styles.add(u"red");
  red.fontColor = 0xFF0000FF;
  red.changed = kStyleFontColor;
  layout.lay(u"<big>a<red>b</red>c</big>d");
  const TextLine& line = layout.result.lines[0];
  ASSERT_EQ(line.spans.size(), 4u);
  const float sizes[] = {40, 40, 40, 20};
  const uint32_t colours[] = {0x000000FF, 0xFF0000FF, 0x000000FF, 0x000000FF};
  for (size_t i = 0; i < 4; ++i) {
    const StyleRecord* style = styleAt(line.spans[i].style);
    EXPECT_FLOAT_EQ(style->fontSize, sizes[i]) << "span " << i;
    EXPECT_EQ(style->fontColor, colours[i]) << "span " << i;
  }
  EXPECT_FLOAT_EQ(line.height, 40.0f) << "the tallest span";
  EXPECT_FLOAT_EQ(line.spans[0].glyphs[0].advance, 20.0f) << "a size of 40 draws the 20-pixel glyph at scale 2";
}

// Closing a while b is the innermost tag takes bold away at once and leaves b open, so z keeps b's
// colour at weight 400. The later closing tag then finds b in order, which is why the message
// appears once and not twice.
TEST(TextLayout, MisnestedClosingTagsAreSaidAndDisableTheOuterStyle) {
  LogCapture log;
  LayoutFixture layout;
  StyleRecord& a = layout.styles.add(u"a");
  a.bold = 700;
  a.changed = kStyleBold;
  StyleRecord& b = layout.styles.add(u"b");
  b.fontColor = 0x00FF00FF;
  b.changed = kStyleFontColor;
  layout.lay(u"<a>x<b>y</a>z</b>w");
  const TextLine& line = layout.result.lines[0];
  ASSERT_EQ(line.spans.size(), 4u);
  const int32_t bolds[] = {700, 700, 400, 400};
  const uint32_t colours[] = {0x000000FF, 0x00FF00FF, 0x00FF00FF, 0x000000FF};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(styleAt(line.spans[i].style)->bold, bolds[i]) << "span " << i;
    EXPECT_EQ(styleAt(line.spans[i].style)->fontColor, colours[i]) << "span " << i;
  }
  EXPECT_EQ(countOf(log.text(), "styles are incorrectly nested."), 1u);
}

TEST(TextLayout, AWrappedLineReadsItsTagsAgainWithoutDoingTheirWorkTwice) {
  LogCapture log;
  LayoutFixture layout;
  StyleRecord& bold = layout.styles.add(u"b");
  bold.bold = 700;
  bold.changed = kStyleBold;
  // In 65 the first line breaks because the second c would end at 70. The second fits six c and a
  // space exactly, 60 + 5, and breaks when d would end at 75.
  layout.request.width = 65;
  // Each line's first pass meets a character past the box and goes back to
  // the line's start: the tags from there on are read again, in the markup
  // state of that start (the bold one still open for the second line).
  layout.lay(u"aa <b>bb cccccc</b> <zz>dd");
  EXPECT_EQ(layout.lines(), "aa bb |cccccc |dd");
  const TextLines& lines = layout.result.lines;
  ASSERT_EQ(lines.size(), 3u);
  const struct {
    size_t line, span;
    int32_t bold;
  } spans[] = {{0, 0, 400}, {0, 1, 700}, {1, 0, 700}, {1, 1, 400}, {2, 0, 400}};
  for (const auto& span : spans) {
    ASSERT_LT(span.span, lines[span.line].spans.size());
    EXPECT_EQ(styleAt(lines[span.line].spans[span.span].style)->bold, span.bold)
        << "line " << span.line << ", span " << span.span;
  }
  // The second line has to read past this tag to find that d does not fit, and the third line then
  // reads it again. A single message shows that the repeated reading does not log.
  EXPECT_EQ(countOf(log.text(), "style 'zz' not found."), 1u) << log.text();
}

// The line left unfinished still has a line after it in the result, which is why "fghij" and "ef"
// are listed. In the second row the lines end at 20, 40 and 60 against a height of 45, so the dots
// go to the second line, the last that fits whole.
TEST(TextLayout, EllipsisEndsTheLastShownLineWhenTextFollowsIt) {
  struct Row {
    const char* reason;
    std::u16string text;
    bool multiline;
    float width, height;
    const char* lines;
  } rows[] = {
      {"one line: characters go until three dots fit", u"abcde fghij", false, 60, 1000, "abcd...|fghij"},
      {"several lines: the last one before the overflowing one", u"ab\ncd\nef", true, 1000, 45, "ab|cd...|ef"},
      {"a text that is all shown gets none", u"ab", false, 60, 1000, "ab"},
  };
  for (const Row& row : rows) {
    LayoutFixture layout;
    layout.request.ellipsis = true;
    layout.request.multiline = row.multiline;
    layout.request.width = row.width;
    layout.request.height = row.height;
    layout.lay(row.text);
    EXPECT_EQ(layout.lines(), row.lines) << row.reason;
  }
  LayoutFixture layout;
  layout.request.ellipsis = true;
  layout.request.multiline = false;
  layout.request.width = 60;
  // Dots are 4 wide here. After "abcde", 50 wide, they would end at 62, past 60, so e is given up
  // as well and they follow "abcd" from 40 to 52. The line's width stays 40 and leaves the dots
  // out.
  layout.lay(u"abcde fghij");
  const TextLine& line = layout.result.lines[0];
  const std::vector<TextGlyph>& records = line.spans.back().glyphs;
  ASSERT_GE(records.size(), 3u);
  EXPECT_FLOAT_EQ(records[records.size() - 3].x, 40.0f) << "the dots follow the last kept character";
  EXPECT_FLOAT_EQ(records.back().x, 48.0f);
  EXPECT_EQ(records.back().previousLength, 1);
  EXPECT_FLOAT_EQ(line.width, 40.0f) << "the removed trailing space is not taken off twice";
}

// The mask replaces characters before lines are broken, and line feeds keep working. When the font
// lacks the middle dot, an asterisk stands in. In 35, "ab cd" is cut after three masks of 10,
// whereas an unmasked space would have given "ab " and "cd".
TEST(TextLayout, MaskingHidesEveryCharacterButLineFeeds) {
  LayoutFixture layout;
  layout.request.mask = true;
  layout.lay(u"ab c\nd");
  EXPECT_EQ(layout.lines(), "<00B7><00B7><00B7><00B7>|<00B7>");
  EXPECT_EQ(layout.result.lines[0].spaceCount, 0) << "a masked space is no space";

  LayoutFixture starred;
  starred.request.mask = true;
  starred.glyphs.missing.insert(0x00B7);
  starred.lay(u"ab");
  EXPECT_EQ(starred.lines(), "**");

  LayoutFixture wrapped;
  wrapped.request.mask = true;
  wrapped.request.width = 35;
  wrapped.lay(u"ab cd");
  EXPECT_EQ(wrapped.lines(), "<00B7><00B7><00B7>|<00B7><00B7>") << "no space to break at";
}

// The marks change what is drawn and not what is stored: codes and advances stay those of the
// space, tab and line feed, while the glyphs are a middle dot, an arrow and a pilcrow. The fixture
// is asked for the same glyphs, and the pointers are compared.
TEST(TextLayout, FormattingMarksDrawBlanks) {
  LayoutFixture layout;
  layout.request.formattingMarks = true;
  layout.lay(u"a b\tc");
  const std::vector<TextGlyph>& records = layout.result.lines[0].spans[0].glyphs;
  ASSERT_EQ(records.size(), 6u);
  float scale = 0;
  EXPECT_EQ(records[1].code, u' ');
  EXPECT_EQ(records[1].glyph, layout.glyphs.glyph(layout.base, 0x00B7, &scale));
  EXPECT_FLOAT_EQ(records[1].advance, 5.0f) << "the space keeps its own advance";
  EXPECT_EQ(records[3].glyph, layout.glyphs.glyph(layout.base, 0x2192, &scale));
  EXPECT_FLOAT_EQ(records[3].advance, 15.0f);
  EXPECT_EQ(records[5].glyph, layout.glyphs.glyph(layout.base, 0x00B6, &scale));
}

// The composed vowel gives two records, the mark first and then the letter. Both carry the vowel's
// own code, and the mark has no advance, so the pair takes the letter's 10 alone. With x and the
// line feed that makes four records. The missing lists drive the fallbacks: macron, hyphen, then
// underscore for the mark, and dotless i before plain i for the letter.
TEST(TextLayout, AMacronVowelTheFontLacksIsItsLetterWithAMarkAbove) {
  struct Row {
    const char* reason;
    char16_t vowel;
    bool italic;
    std::vector<int32_t> missing;
    char16_t mark;
    char16_t base;
  } rows[] = {
      {"the macron mark", 0x0101, false, {0x0101}, 0x00AF, u'a'},
      {"a hyphen when the macron is missing too", 0x0113, false, {0x0113, 0x00AF}, u'-', u'e'},
      {"an underscore after that", 0x014D, false, {0x014D, 0x00AF, u'-'}, u'_', u'o'},
      {"i without its dot", 0x012B, false, {0x012B}, 0x00AF, 0x0131},
      {"i when there is no dotless i", 0x012B, false, {0x012B, 0x0131}, 0x00AF, u'i'},
      {"slanted with an italic style", 0x016A, true, {0x016A}, 0x00AF, u'U'},
  };
  for (const Row& row : rows) {
    LayoutFixture layout;
    layout.base.italic = row.italic;
    layout.base.changed |= kStyleItalic;
    for (int32_t code : row.missing) layout.glyphs.missing.insert(code);
    layout.lay(u"x" + std::u16string(1, row.vowel));
    const std::vector<TextGlyph>& records = layout.result.lines[0].spans[0].glyphs;
    ASSERT_EQ(records.size(), 4u) << row.reason;
    float scale = 0;
    const TextGlyph& mark = records[1];
    const TextGlyph& letter = records[2];
    EXPECT_EQ(mark.code, row.vowel) << row.reason;
    EXPECT_EQ(letter.code, row.vowel) << row.reason;
    EXPECT_EQ(mark.glyph, layout.glyphs.glyph(layout.base, row.mark, &scale)) << row.reason;
    EXPECT_EQ(letter.glyph, layout.glyphs.glyph(layout.base, row.base, &scale)) << row.reason;
    EXPECT_FLOAT_EQ(mark.advance, 0.0f) << row.reason;
    EXPECT_FLOAT_EQ(letter.advance, 10.0f) << row.reason;
    EXPECT_EQ(mark.previousLength, 1) << row.reason;
    EXPECT_EQ(letter.previousLength, 1) << row.reason;
    // The mark (8 x 12, top 15) over the letter (top 15, advance 10): 29.4
    // above the line's bottom, centred, slanted 15 degrees when italic.
    const float above = 15.0f + 1.2f * 12.0f;
    // For the italic row this is sin(15 degrees) times 29.4, about 7.6 to the right.
    const float slant = row.italic ? std::sin(15.0f * 3.14159265f / 180.0f) * above : 0.0f;
    EXPECT_NEAR(mark.x, 10.0f + slant + 1.0f - 1.0f, 1e-4) << row.reason;
    // Negative y is upwards: 29.4 - 15 puts the mark 14.4 above its normal place.
    EXPECT_NEAR(mark.y, -(above - 15.0f), 1e-4) << row.reason;
    EXPECT_FLOAT_EQ(letter.x, 10.0f) << row.reason;
  }
  LayoutFixture bare;
  bare.glyphs.missing = {0x0101, u'a'};
  bare.lay(u"\u0101b");
  EXPECT_EQ(bare.lines(), "b") << "no letter, no record";
  EXPECT_EQ(bare.result.lines[0].gapCount, 2) << "it still counts";
}

struct TagCase {
  const char* reason;
  std::u16string text;
  // The index just past the closing ">", or the length of the text when the tag is not finished.
  // "<big>x" gives 5, and the unclosed "<b x='never" gives 11.
  size_t end;
  std::u16string name;
  bool closing;
};

const TagCase kTags[] = {
    {"a name", u"<big>x", 5, u"big", false},
    {"a closing tag", u"</big>x", 6, u"big", true},
    {"attributes are read over", u"<b size=3 face='a b' x=\"1>2\">x", 29, u"b", false},
    {"a tag the text ends inside", u"<b x='never", 11, u"b", false},
    {"an equals sign at the end", u"<b x=", 5, u"b", false},
    {"a name stops at other characters", u"<b-c>x", 5, u"b", false},
};

// A ">" inside quotes does not end the tag. Nor does a character that ends the name: "<b-c>" is
// named b but is read through to its ">".
TEST(MarkupParse, TagsAndTheirEnds) {
  for (const TagCase& row : kTags) {
    const ParsedTag tag = parseTag(row.text, 0);
    EXPECT_EQ(tag.end, row.end) << row.reason;
    EXPECT_EQ(std::u16string(tag.name), row.name) << row.reason;
    EXPECT_EQ(tag.closing, row.closing) << row.reason;
  }
}

TEST(MarkupParse, TypedCharactersAreStoredEscaped) {
  const struct {
    char16_t code;
    std::u16string stored;
  } rows[] = {{u'<', u"\\<"}, {u'>', u"\\>"}, {u'\\', u"\\\\"}, {u'a', u"a"}, {u'&', u"&"}};
  for (const auto& row : rows) {
    // Two units are enough for a backslash and the character. The returned length says how many
    // were written, so the string is built from it and needs no terminator.
    char16_t out[2] = {};
    const int32_t length = escapeTypedCharacter(row.code, out);
    EXPECT_EQ(std::u16string(out, static_cast<size_t>(length)), row.stored);
    // Storing and decoding must undo each other: "<" is stored as two characters and decodes to
    // one. A lone ampersand is stored as it is, since by itself it starts no entity.
    EXPECT_EQ(decodeCharacter(row.stored, 0).code, row.code) << "read back as typed";
  }
}

}  // namespace
}  // namespace quarix
