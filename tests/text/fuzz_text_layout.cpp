// libFuzzer target: arbitrary text (UTF-8, or UTF-16 after FF FE, lone
// surrogates and all) as a text object's marked-up source, laid out and
// aligned in several boxes and settings with styles the markup can name,
// and its tags parsed on their own. Any result is fine; crashes, hangs and
// sanitizer reports are not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/text_encoding.h"
#include "text/markup_parse.h"
#include "text/text_layout.h"
#include "layout_fixture.h"

namespace {

using namespace quarix;

std::u16string textOf(const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    std::u16string units;
    for (size_t i = 2; i + 1 < size; i += 2) units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    return units;
  }
  return utf8BytesToWide(data, size);
}

struct Setting {
  float width, height;
  bool wordWrap, multiline, formattingMarks, mask, ellipsis;
  int32_t firstVisibleLine, firstVisibleCharacter;
};

constexpr Setting kSettings[] = {
    {60, 1000, true, true, false, false, false, 0, 0},
    {37, 45, false, false, true, false, true, 0, 0},
    {100, 70, true, true, true, true, true, 1, 3},
    {5, 1, true, true, false, false, true, 0, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = textOf(data, size);
  for (size_t p = 0; p < text.size(); ++p) {
    if (text[p] == u'<') (void)parseTag(text, p);
    (void)decodeCharacter(text, p);
  }
  for (const Setting& setting : kSettings) {
    LayoutFixture layout;
    StyleRecord& bold = layout.styles.add(u"b");
    bold.bold = 700;
    bold.changed = kStyleBold;
    layout.styles.add(u"big") = sizedStyle(40);
    const int32_t aligns[] = {kAlignCentre, kAlignRight, kAlignFull, kAlignLoose, 7};
    const char16_t* names[] = {u"c", u"r", u"f", u"l", u"x"};
    for (size_t i = 0; i < 5; ++i) {
      StyleRecord& aligned = layout.styles.add(names[i]);
      aligned.align = aligns[i];
      aligned.changed = kStyleAlign;
    }
    StyleRecord& italic = layout.styles.add(u"i");
    italic.italic = true;
    italic.lineSpacing = 0;
    italic.changed = kStyleItalic | kStyleLineSpacing;
    layout.glyphs.missing = {0x0101, 0x012B, 0x00AF};
    layout.request.width = setting.width;
    layout.request.height = setting.height;
    layout.request.wordWrap = setting.wordWrap;
    layout.request.multiline = setting.multiline;
    layout.request.formattingMarks = setting.formattingMarks;
    layout.request.mask = setting.mask;
    layout.request.ellipsis = setting.ellipsis;
    layout.request.firstVisibleLine = setting.firstVisibleLine;
    layout.request.firstVisibleCharacter = setting.firstVisibleCharacter;
    layout.lay(text);
  }
  return 0;
}
