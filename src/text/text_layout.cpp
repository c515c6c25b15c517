// The walk over a text that makes its lines: tags change the style in
// effect, characters become glyph records on the open span, and a line ends
// at a line feed, where word wrapping breaks it, where it would pass the
// box's width without wrapping, or at the end of the text.
#include "text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "support/log.h"
#include "support/text_encoding.h"
#include "text/glyph_cache.h"
#include "text/markup_parse.h"
#include "text/markup_state.h"
#include "text/style_table.h"
#include "text/text_log.h"

namespace quarix {
namespace {

constexpr int kLayoutLogLevel = 20;
constexpr size_t kNone = static_cast<size_t>(-1);
constexpr int32_t kNoLastCharacter = 2147483647;

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kSpace = u' ';
constexpr char16_t kTab = u'\t';
constexpr char16_t kMiddleDot = 0x00B7;   // a masked character; a space's mark
constexpr char16_t kPilcrow = 0x00B6;     // a line feed's mark
constexpr char16_t kRightArrow = 0x2192;  // a tab's mark
constexpr char16_t kMacronMark = 0x00AF;
constexpr char16_t kDotlessI = 0x0131;
constexpr float kTabWidth = 3.0f;
constexpr float kMacronGap = 1.2f;  // the mark's height above the letter, in mark heights
constexpr float kItalicSlant = 15.0f * 3.14159265358979f / 180.0f;

struct MacronVowel {
  char16_t code;
  char16_t base;
};

constexpr MacronVowel kMacronVowels[] = {
    {0x0100, u'A'}, {0x0101, u'a'}, {0x0112, u'E'}, {0x0113, u'e'}, {0x012A, u'I'},
    {0x012B, u'i'}, {0x014C, u'O'}, {0x014D, u'o'}, {0x016A, u'U'}, {0x016B, u'u'},
};

char16_t macronBase(char16_t code) {
  for (const MacronVowel& vowel : kMacronVowels) {
    if (vowel.code == code) return vowel.base;
  }
  return 0;
}

class CacheGlyphSource final : public GlyphSource {
public:
  const Glyph* glyph(const StyleRecord& style, int32_t code, float* scale) override {
    return getGlyph(&style, code, scale);
  }
};

class LayoutWalk {
public:
  LayoutWalk(const LayoutRequest& request, GlyphSource& glyphs, StyleFinder& styles, LayoutResult& result)
      : request_(request), text_(request.text), glyphs_(glyphs), styles_(styles), result_(result),
        markup_(markupState()) {}

  void run();

private:
  char16_t unit() const { return unitAt(text_, p_); }
  const StyleRecord& style() const { return markup_.currentStyle(); }
  const Glyph* glyphOf(char16_t code, float* scale) { return glyphs_.glyph(style(), code, scale); }

  void readTag();
  // Lays characters out up to a tag, the end of the text or the end of the
  // line: there p is the tag, the end, or the character the line ends
  // before or (a line feed or a space) after.
  void characterLoop();
  // The mask of a hidden character: a middle dot, else an asterisk.
  char16_t maskOf(const Glyph** glyph, float* scale);
  // False when the character is cut off onto the next line. A masked
  // character comes with its glyph.
  bool makeRecords(char16_t code, int16_t length, size_t recordsBefore, const Glyph* maskGlyph, float maskScale);
  bool composeMacron(char16_t code, int16_t length, size_t recordsBefore);
  TextGlyph record(char16_t code, int16_t length, const Glyph* glyph, float scale) const;
  bool cutsOff(const TextGlyph& made, size_t recordsBefore) const;
  void append(const TextGlyph& made);
  void restartLine();
  void startLine();
  void startSpan();
  void resetSpan();
  void closeSpan();
  void endLine();
  void finishLine(bool paragraphEnd);
  void saveLineStart();
  void addEllipsis();

  const LayoutRequest& request_;
  std::u16string_view text_;
  GlyphSource& glyphs_;
  StyleFinder& styles_;
  LayoutResult& result_;
  MarkupState& markup_;

  size_t p_ = 0;
  float x_ = 0.0f;
  float y_ = 0.0f;
  TextLine line_;
  TextSpan span_;
  int16_t previousLength_ = 0;
  size_t wrapBreak_ = kNone;
  size_t lastSpace_ = kNone;
  float trailingWidth_ = 0.0f;
  int32_t trailingCount_ = 0;
  // Records on the open line: a character is never wrapped or cut off onto
  // a line of its own when nothing precedes it (it would fit nowhere).
  size_t lineRecords_ = 0;
  // Markup is read a second time when a wrapped line is laid out again:
  // tags before this position have said what they had to say.
  size_t readUpTo_ = 0;
  bool stopped_ = false;

  struct LineStart {
    size_t p = 0;
    int16_t previousLength = 0;
    MarkupSnapshot markup;
  } lineStart_;
};

void LayoutWalk::run() {
  markup_.resetCurrentStyle();
  markup_.pushStyle(request_.baseStyle);
  resetSpan();
  saveLineStart();
  while (!stopped_ && unit() != u'\0') {
    if (unit() == u'<') {
      startLine();
      readTag();
      continue;
    }
    resetSpan();
    characterLoop();
    endLine();
  }
  // A tag the text ends inside took the closing line feed with it.
  if (!stopped_ && line_.firstChar >= 0) finishLine(true);
  result_.lastVisibleLine = result_.lineCount - 1;
  if (request_.ellipsis && !result_.lines.empty()) addEllipsis();
}

void LayoutWalk::readTag() {
  const size_t start = p_;
  const ParsedTag tag = parseTag(text_, p_);
  p_ = tag.end;
  const bool firstReading = start >= readUpTo_;
  readUpTo_ = std::max(readUpTo_, p_);
  const StyleRecord* found = styles_.findStyle(tag.name);
  if (found == nullptr) {
    if (firstReading) logPrintf(kLogWarning, "style '%s' not found.", wideStringToUtf8(tag.name).c_str());
    return;
  }
  if (tag.closing) {
    markup_.popStyle(internStyle(found), firstReading);
  } else {
    markup_.pushStyle(found);
  }
}

void LayoutWalk::characterLoop() {
  while (unit() != u'\0' && unit() != u'<') {
    const DecodedCharacter decoded = decodeCharacter(text_, p_);
    const int16_t length = decoded.length;
    float maskScale = 1.0f;
    const Glyph* maskGlyph = nullptr;
    // A masked character is the mask from here on: there are no spaces to
    // break or spread a masked line at.
    const char16_t c = request_.mask && decoded.code != kLineFeed ? maskOf(&maskGlyph, &maskScale) : decoded.code;
    if (p_ < static_cast<size_t>(std::max(request_.firstVisibleCharacter, 0))) {
      p_ += static_cast<size_t>(length);
      continue;
    }
    startLine();
    if (span_.firstChar < 0) startSpan();
    if (c != kLineFeed && c != kSpace && p_ == wrapBreak_) return;
    const size_t recordsBefore = lineRecords_;
    if (!makeRecords(c, length, recordsBefore, maskGlyph, maskScale)) return;
    if (c == kLineFeed || p_ == wrapBreak_) return;
    if (c == kSpace) {
      ++line_.spaceCount;
      ++trailingCount_;
      lastSpace_ = p_;
    } else {
      trailingCount_ = 0;
    }
    ++line_.gapCount;
    if (wrapBreak_ == kNone && request_.wordWrap && request_.width > 0.0f && x_ > request_.width &&
        c != kSpace && recordsBefore > 0) {
      wrapBreak_ = lastSpace_ != kNone ? lastSpace_ : p_;
      restartLine();
      continue;
    }
    p_ += static_cast<size_t>(length);
    readUpTo_ = std::max(readUpTo_, p_);
  }
}

TextGlyph LayoutWalk::record(char16_t code, int16_t length, const Glyph* glyph, float scale) const {
  TextGlyph made;
  made.code = code;
  made.charIndex = static_cast<int32_t>(p_);
  made.sourceLength = length;
  made.previousLength = previousLength_;
  made.scaleX = made.scaleY = scale;
  made.x = x_;
  made.kerning = pairKerning(&style(), code, 0, nullptr) * style().kerning * scale;
  made.advance = glyph->advance * scale + made.kerning + style().tracking;
  made.glyph = glyph;
  return made;
}

bool LayoutWalk::cutsOff(const TextGlyph& made, size_t recordsBefore) const {
  return !request_.wordWrap && request_.width > 0.0f && x_ + made.advance > request_.width && recordsBefore > 0;
}

void LayoutWalk::append(const TextGlyph& made) {
  previousLength_ = made.sourceLength;
  span_.glyphs.push_back(made);
  x_ += made.advance;
  ++lineRecords_;
}

char16_t LayoutWalk::maskOf(const Glyph** glyph, float* scale) {
  *glyph = glyphOf(kMiddleDot, scale);
  if (*glyph != nullptr) return kMiddleDot;
  *glyph = glyphOf(u'*', scale);
  return u'*';
}

bool LayoutWalk::makeRecords(char16_t c, int16_t length, size_t recordsBefore, const Glyph* maskGlyph,
                             float maskScale) {
  float scale = maskScale;
  const Glyph* glyph = maskGlyph;
  const char16_t code = c;
  if (!request_.mask || c == kLineFeed) {
    glyph = glyphOf(c, &scale);
    if (glyph == nullptr && macronBase(c) != 0) return composeMacron(c, length, recordsBefore);
  }
  if (glyph == nullptr) return true;
  TextGlyph made = record(code, length, glyph, scale);
  // Blanks draw their mark when formatting marks are shown, else nothing.
  char16_t mark = 0;
  if (code == kSpace) {
    mark = kMiddleDot;
  } else if (code == kLineFeed) {
    made.advance = 0.0f;
    made.kerning = 0.0f;
    mark = kPilcrow;
  } else if (code == kTab) {
    made.advance *= kTabWidth;
    mark = kRightArrow;
  }
  if (mark != 0) {
    float markScale = scale;
    made.glyph = request_.formattingMarks ? glyphOf(mark, &markScale) : nullptr;
    made.scaleX = made.scaleY = markScale;
  }
  if (cutsOff(made, recordsBefore)) return false;
  // A line feed ends no run of trailing spaces: they stay trailing on its line.
  if (code == kSpace) {
    trailingWidth_ += made.advance;
  } else if (code != kLineFeed) {
    trailingWidth_ = 0.0f;
  }
  append(made);
  return true;
}

// A macron vowel the font lacks: its base letter with a macron mark (or a
// hyphen, or an underscore) drawn above it.
bool LayoutWalk::composeMacron(char16_t c, int16_t length, size_t recordsBefore) {
  float baseScale = 1.0f;
  char16_t baseCode = macronBase(c);
  if (baseCode == u'i') {
    float dotlessScale = 1.0f;
    if (glyphOf(kDotlessI, &dotlessScale) != nullptr) baseCode = kDotlessI;
  }
  const Glyph* base = glyphOf(baseCode, &baseScale);
  if (base == nullptr) return true;
  TextGlyph letter = record(c, length, base, baseScale);
  if (cutsOff(letter, recordsBefore)) return false;
  float markScale = 1.0f;
  const Glyph* mark = glyphOf(kMacronMark, &markScale);
  if (mark == nullptr) mark = glyphOf(u'-', &markScale);
  if (mark == nullptr) mark = glyphOf(u'_', &markScale);
  if (mark != nullptr) {
    const float above = static_cast<float>(base->top) + kMacronGap * static_cast<float>(mark->height);
    const float slant = style().italic ? kItalicSlant : 0.0f;
    const float across = std::sin(slant) * above + (base->advance - static_cast<float>(mark->width)) * 0.5f;
    TextGlyph over;
    over.code = c;
    over.charIndex = static_cast<int32_t>(p_);
    over.sourceLength = length;
    over.previousLength = previousLength_;
    over.scaleX = over.scaleY = markScale;
    over.x = x_ + markScale * (across - static_cast<float>(mark->left));
    over.y = -markScale * (above - static_cast<float>(mark->top));
    over.glyph = mark;
    previousLength_ = length;
    span_.glyphs.push_back(over);
    ++lineRecords_;
    letter.previousLength = length;
  }
  trailingWidth_ = 0.0f;
  append(letter);
  return true;
}

void LayoutWalk::restartLine() {
  p_ = lineStart_.p;
  previousLength_ = lineStart_.previousLength;
  markup_.restore(lineStart_.markup);
  line_ = TextLine{};
  resetSpan();
  lastSpace_ = kNone;
  x_ = 0.0f;
  trailingWidth_ = 0.0f;
  trailingCount_ = 0;
  lineRecords_ = 0;
}

void LayoutWalk::startLine() {
  if (line_.firstChar >= 0) return;
  line_.firstChar = static_cast<int32_t>(p_);
  line_.y = y_;
}

void LayoutWalk::startSpan() {
  span_.firstChar = static_cast<int32_t>(p_);
  span_.x = x_;
  span_.height = style().lineSpacing * style().fontSize;
  line_.height = std::max(line_.height, span_.height);
}

void LayoutWalk::resetSpan() {
  span_ = TextSpan{};
  span_.style = markup_.currentStyleIndex();
}

void LayoutWalk::closeSpan() {
  if (span_.firstChar >= 0) {
    span_.charCount = static_cast<int32_t>(p_) - span_.firstChar;
    span_.width = x_ - span_.x;
    if (!span_.glyphs.empty()) line_.spans.push_back(std::move(span_));
  }
  resetSpan();
}

void LayoutWalk::endLine() {
  const char16_t e = unit();
  // A space the line ends at goes with neither line; a masked one is shown.
  if (e == kLineFeed || (e == kSpace && !request_.mask)) ++p_;
  readUpTo_ = std::max(readUpTo_, p_);
  closeSpan();
  if (e == u'<') return;
  if (line_.firstChar >= 0) finishLine(e == kLineFeed);
  saveLineStart();
}

void LayoutWalk::finishLine(bool paragraphEnd) {
  ++result_.lineCount;
  if (result_.lineCount > request_.firstVisibleLine) {
    line_.charCount = static_cast<int32_t>(p_) - line_.firstChar;
    line_.width = x_ - trailingWidth_;
    line_.paragraphEnd = paragraphEnd;
    line_.lastLine = unit() == u'\0';
    line_.spaceCount -= trailingCount_;
    line_.gapCount -= trailingCount_;
    result_.nativeWidth = std::max(result_.nativeWidth, line_.width);
    y_ += line_.height;
    if (request_.height > 0.0f && y_ > request_.height) {
      // The line that passes the box's bottom is kept, marked, and ends the layout.
      line_.overflow = true;
      result_.lines.push_back(std::move(line_));
      stopped_ = true;
    } else {
      result_.nativeHeight = y_;
      if (!line_.spans.empty()) result_.lines.push_back(std::move(line_));
    }
  }
  line_ = TextLine{};
  x_ = 0.0f;
  wrapBreak_ = kNone;
  lastSpace_ = kNone;
  trailingWidth_ = 0.0f;
  trailingCount_ = 0;
  lineRecords_ = 0;
}

void LayoutWalk::saveLineStart() {
  lineStart_.p = p_;
  lineStart_.previousLength = previousLength_;
  markup_.save(lineStart_.markup);
}

// Three dots after the last character that leaves room for them, on the
// last line shown, when text follows it that is not shown.
void LayoutWalk::addEllipsis() {
  TextLines& lines = result_.lines;
  size_t index = 0;
  if (request_.multiline) {
    index = lines.size() - 1;
    while (index > 0 && lines[index].overflow) --index;
  }
  TextLine& line = lines[index];
  if (line.lastLine || line.spans.empty()) return;
  float x = line.spans.back().x + line.spans.back().width;
  while (true) {
    TextSpan& span = line.spans.back();
    const StyleRecord* spanStyle = styleAt(span.style);
    if (spanStyle == nullptr) return;
    float dotScale = 1.0f;
    const Glyph* dot = glyphs_.glyph(*spanStyle, u'.', &dotScale);
    if (dot == nullptr) return;
    const float dotAdvance = dot->advance * dotScale + spanStyle->tracking;
    const float room = 3.0f * dotAdvance;
    while (!span.glyphs.empty()) {
      const TextGlyph& last = span.glyphs.back();
      if (x + room <= request_.width && last.code != kSpace) break;
      span.width -= last.advance;
      x -= last.advance;
      --span.charCount;
      span.glyphs.pop_back();
    }
    if (span.glyphs.empty()) {
      line.spans.pop_back();
      if (line.spans.empty()) return;
      continue;
    }
    // The line ends at its last kept character (its trailing spaces were
    // never part of its width).
    line.width = x;
    for (int i = 0; i < 3; ++i) {
      TextGlyph point;
      point.code = u'.';
      point.charIndex = 0;
      point.sourceLength = 1;
      point.previousLength = i == 0 ? 0 : 1;
      point.scaleX = point.scaleY = dotScale;
      point.advance = dotAdvance;
      point.x = x + static_cast<float>(i) * dotAdvance;
      point.glyph = dot;
      span.glyphs.push_back(point);
    }
    return;
  }
}

// The re-placing of alignments that spread a line: each record after the
// one before it, with the extra room after gaps and spaces. A macron mark
// keeps its place over its letter and is no gap of its own.
void placeAgain(TextLine& line, float& nativeWidth) {
  int32_t spacesLeft = line.spaceCount;
  int32_t gapsLeft = line.gapCount - 1;
  float x = 0.0f;
  for (TextSpan& span : line.spans) {
    span.x = x;
    for (size_t i = 0; i < span.glyphs.size(); ++i) {
      TextGlyph& record = span.glyphs[i];
      if (isMarkOverNext(span.glyphs, i)) {
        record.x = x + (record.x - span.glyphs[i + 1].x);
        continue;
      }
      record.x = x;
      x += record.advance;
      if (gapsLeft > 0) {
        x += line.extraPerGap;
        --gapsLeft;
      }
      if (record.code == kSpace && spacesLeft > 0) {
        x += line.extraPerSpace;
        --spacesLeft;
      }
    }
    span.width = x - span.x;
  }
  line.width = x;
  nativeWidth = std::max(nativeWidth, x);
}

}  // namespace

GlyphSource& cachedGlyphs() {
  static CacheGlyphSource source;
  return source;
}

void layoutText(const LayoutRequest& request, GlyphSource& glyphs, StyleFinder& styles, LayoutResult& result) {
  result.lines.clear();
  result.spans.clear();
  result.lineCount = 0;
  result.nativeWidth = result.nativeHeight = 0.0f;
  result.lastVisibleLine = 0;
  result.lastVisibleCharacter = 0;
  if (!(request.width > 0.0f)) {
    logPrintf(kLayoutLogLevel, "Width is zero.");
    return;
  }
  if (!(request.height > 0.0f)) {
    logPrintf(kLayoutLogLevel, "Height is zero.");
    return;
  }
  result.lastVisibleLine = result.lastVisibleCharacter = kNoLastCharacter;
  if (request.baseStyle == nullptr) {
    logPrintf(kLayoutLogLevel, "No style set.");
    return;
  }
  LayoutWalk(request, glyphs, styles, result).run();
}

void alignTextLines(float width, LayoutResult& result) {
  if (!(width > 0.0f)) return;
  for (size_t index = 0; index < result.lines.size(); ++index) {
    TextLine& line = result.lines[index];
    if (line.spans.empty()) continue;
    for (TextSpan& span : line.spans) {
      span.lineIndex = static_cast<int32_t>(index);
      span.spanIndex = static_cast<int32_t>(result.spans.size());
      result.spans.push_back(&span);
    }
    line.extraPerSpace = line.extraPerGap = 0.0f;
    const StyleRecord* first = styleAt(line.spans.front().style);
    const int32_t align = first != nullptr ? first->align : kAlignLeft;
    const float spare = width - line.width;
    switch (align) {
      case kAlignLeft:
        break;
      case kAlignCentre:
        line.x = spare * 0.5f;
        result.nativeWidth = std::max(result.nativeWidth, line.x + line.width);
        break;
      case kAlignRight:
        line.x = spare + line.x;
        result.nativeWidth = std::max(result.nativeWidth, line.x + line.width);
        break;
      case kAlignFull:
        if (line.paragraphEnd) break;
        if (line.spaceCount > 0) line.extraPerSpace = spare / static_cast<float>(line.spaceCount);
        placeAgain(line, result.nativeWidth);
        break;
      case kAlignLoose:
        if (line.paragraphEnd) break;
        if (line.spaceCount > 0) {
          line.extraPerSpace = 0.4f * spare / static_cast<float>(line.spaceCount);
          // A line of fewer than two characters has no gap between them.
          const int32_t gaps = line.gapCount - 1;
          if (gaps > 0) {
            line.extraPerGap = (spare - static_cast<float>(line.spaceCount) * line.extraPerSpace) /
                               static_cast<float>(gaps);
          }
        }
        placeAgain(line, result.nativeWidth);
        break;
      default:
        placeAgain(line, result.nativeWidth);
        break;
    }
  }
}

}  // namespace quarix
