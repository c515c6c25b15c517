// Colour text, conversions, tones and the named constants.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "objects/values/color.h"
#include "objects/values/color_constants.h"

namespace quarix {
namespace {

TEST(ColorText, ParsesHexNamesAndDecimal) {
  struct Case {
    std::u16string text;
    uint32_t value;
    const char* why;
  };
  // Values are laid out as red, green, blue, alpha from the top byte down, and short hex is not
  // padded on the right: 0xff fills just the alpha byte. Decimal text is read in 64 bits and cut
  // to the low 32, so -16776961 and 4278190335 name the same colour, and the saturated maximum
  // 0x7FFFFFFFFFFFFFFF leaves 0xFFFFFFFF.
  const Case cases[] = {
      {u"", 0, "empty"},
      {u"0xFF0000FF", 0xFF0000FF, "hex"},
      {u"0xff", 0x000000FF, "short hex is opaque black"},
      {u"0X10", 0, "upper-case X reads as decimal 0"},
      {u"0x", 0, "no digits"},
      {u"0x12345678AB", 0x12345678, "digits after the eighth ignored"},
      {u"0x1g", 1, "stops at the first other character"},
      {u"color.red", 0xFF0000FF, "constant"},
      {u"COLOUR.red", 0xFF0000FF, "prefix ignores case"},
      {u"color.Red", 0, "names compare with case"},
      {u"color.dark_sea_green", 0x8FBC8FFF, "the standard value"},
      {u"color.transparent", 0, "transparent"},
      {u"255", 0x000000FF, "decimal"},
      {u"4278190335", 0xFF0000FF, "the decimal text of red parses back to red"},
      {u"-16776961", 0xFF0000FF, "negative decimal"},
      {u"  42xyz", 42, "leading blanks, stops at a letter"},
      {u"99999999999999999999999", 0xFFFFFFFF, "saturates at int64, low 32 bits"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseColorText(c.text), c.value) << c.why;
  EXPECT_EQ(colorFromString(nullptr), 0u);
}

TEST(ColorText, EveryColourRoundTripsThroughItsDecimalText) {
  // The values with the top bit set matter most: they print as unsigned numbers, and reading them
  // back must not stop at the int32 maximum.
  for (uint32_t color : {0xFF0000FFu, 0x80000000u, 0xFFFFFFFFu, 0u, 0x7FFFFFFFu}) {
    ScriptString* text = colorToString(color);
    EXPECT_EQ(colorFromString(text), color) << toUtf8OrEmpty(text);
  }
  EXPECT_EQ(toUtf8OrEmpty(colorToString(0xFF0000FF)), "4278190335");
  EXPECT_EQ(toUtf8OrEmpty(colorReferenceToString(nullptr)), "0");
  EXPECT_EQ(toUtf8OrEmpty(colorTypeOf(0)), "color");
  EXPECT_EQ(colorReferenceToUint32(nullptr), 0u);
}

TEST(ColorConversions, VarBoxesKeepTheBits) {
  VAR* box = colorToVar(0xFF8000C0);
  EXPECT_EQ(box->type, -47);
  EXPECT_EQ(colorFromVar(box), 0xFF8000C0u);
  VAR* real = newBoxedVar(-48);
  // The fraction has to be cut off, not rounded. Rounding up would give 4278190336, which is
  // 0xFF000100: a different green and no alpha.
  writePayload<double>(*real, 4278190335.7);
  EXPECT_EQ(colorFromVar(real), 0xFF0000FFu);
  EXPECT_EQ(colorFromVar(nullptr), 0u);
  uint32_t target = 0;
  colorAssign(&target, 0x12345678);
  EXPECT_EQ(target, 0x12345678u);
  colorAssign(nullptr, 1);  // logged, no crash
}

TEST(ColorTones, MonochromeAndSepia) {
  struct Case {
    uint32_t in, monochrome, sepia;
  };
  // Monochrome turns white into 0xFE rather than 0xFF, and sepia lifts the red of black to 0x30,
  // so neither tone maps its extremes to themselves. Exact comparison pins down the rounding.
  const Case cases[] = {
      {0xFFFFFFFF, 0xFEFEFEFF, 0xFFF1C6FF},
      {0x000000FF, 0x000000FF, 0x300000FF},
      {0x808080FF, 0x7F7F7FFF, 0xB07247FF},
      {0xFF0000FF, 0x3C3C3CFF, 0x7C3E13FF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colorToMonochrome(c.in), c.monochrome) << std::hex << c.in;
    EXPECT_EQ(colorToSepia(c.in), c.sepia) << std::hex << c.in;
  }
  // Green alone gives 0xAE where red alone gave 0x3C, so the channels are weighted differently.
  EXPECT_EQ(colorToMonochrome(0x00FF0080), 0xAEAEAE80u) << "alpha kept";
}

TEST(ColorConstants, TableOrderAndValues) {
  const auto colors = namedColors();
  // Adding or removing a constant requires changing this count. It has to hold before front() and
  // back() are used.
  ASSERT_EQ(colors.size(), 148u);
  EXPECT_STREQ(colors.front().name, "alice_blue");
  EXPECT_STREQ(colors.back().name, "transparent");
  std::set<std::string> names;
  for (const NamedColor& c : colors) {
    // insert() reports false for a name already seen, which would make a lookup by name ambiguous.
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    if (std::string(c.name) != "transparent") {
      EXPECT_EQ(c.value & 0xFF, 0xFFu) << c.name;
    }
  }
  uint32_t value = 0;
  // A failed lookup must stop the test here, or the next line would compare whatever value held
  // before.
  ASSERT_TRUE(findNamedColor("cornflower_blue", &value));
  EXPECT_EQ(value, 0x6495EDFFu);
  ASSERT_TRUE(findNamedColor("white", &value));
  EXPECT_EQ(value, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace quarix
