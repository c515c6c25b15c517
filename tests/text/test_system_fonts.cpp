// Choosing a font of a family (the slant exactly, then the nearest weight,
// then the width nearest to normal, then the first listed), and the
// families fontconfig reports on this machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "text/system_fonts.h"

namespace quarix {
namespace {

// Builds a list entry from a name, with a made-up path that the picking tests do not open. The
// default width of 100 is the normal one.
SystemFont font(const char* fullName, int32_t weight, bool italic, int32_t width = 100) {
  SystemFont made;
  made.fullName = fullName;
  made.path = std::string("/fonts/") + fullName + ".ttf";
  made.weight = weight;
  made.italic = italic;
  made.width = width;
  return made;
}

// The order of the additions is part of the test. The condensed font comes first, so when Regular
// wins at equal weight it wins by its width and not by its place in the list. The fonts named
// Test, in two slants and several weights and widths, let a single request decide each rule.
TEST(SystemFontList, PicksTheSlantThenTheNearestWeight) {
  SystemFontList list;
  EXPECT_TRUE(list.add(font("Test Condensed", 400, false, 75), {"Test", "Test Condensed"}));
  EXPECT_TRUE(list.add(font("Test Regular", 400, false), {"Test"}));
  EXPECT_TRUE(list.add(font("Test Bold", 700, false), {"Test"}));
  EXPECT_TRUE(list.add(font("Test Light", 300, false), {"Test"}));
  EXPECT_TRUE(list.add(font("Test Italic", 400, true), {"Test"}));
  EXPECT_TRUE(list.add(font("Upright Only", 400, false), {"Upright"}));
  EXPECT_FALSE(list.add(font("Test Bold", 700, false), {"Test"})) << "a full name already listed";

  const struct {
    const char* family;
    bool italic;
    int32_t weight;
    const char* picked;  // null: none
    const char* why;
  } cases[] = {
      {"Test", false, 400, "Test Regular", "equally heavy: the normal width wins over the condensed"},
      {"Test", false, 550, "Test Regular", "150 from 400 and from 700: the first listed of equal width"},
      {"Test", false, 600, "Test Bold", "nearest weight"},
      {"Test", false, 2000000000, "Test Bold", "far above every weight"},
      {"Test", false, -2000000000, "Test Light", "far below every weight"},
      {"Test", true, 700, "Test Italic", "the slant comes before the weight"},
      {"Test Condensed", false, 700, "Test Condensed", "a font belongs to every family it names"},
      {"Upright", true, 400, nullptr, "no font of that slant"},
      {"test", false, 400, nullptr, "family names are matched exactly"},
      {"Missing", false, 400, nullptr, "no such family"},
  };
  for (const auto& c : cases) {
    // Worked through for weight 550: Condensed, Regular and Bold are all 150 away, the width of 75
    // rules out Condensed, and Regular was added before Bold. In the two extreme rows the largest
    // difference is 2000000700, which still fits in 32 bits.
    const SystemFont* picked = list.pick(c.family, c.italic, c.weight);
    if (c.picked == nullptr) {
      EXPECT_EQ(picked, nullptr) << c.why;
    } else {
      // Stops on null, because the next line reads through the pointer.
      ASSERT_NE(picked, nullptr) << c.why;
      EXPECT_EQ(picked->fullName, c.picked) << c.why;
    }
  }
  EXPECT_TRUE(list.hasFamily("Test Condensed"));
  // "Test", "Test Condensed" and "Upright"; a family shared by several fonts counts once, and the
  // refused duplicate adds none.
  EXPECT_EQ(list.familyCount(), 3u);
}

// DejaVu is what the set-up installs: missing, this fails in CI.
#define REQUIRE_DEJAVU()                                                              \
  do {                                                                                \
    if (!fontFamilyExists(kDefaultFontFamily)) {                                      \
      if (std::getenv("CI") != nullptr) FAIL() << "the DejaVu fonts are missing";     \
      GTEST_SKIP() << "the DejaVu fonts are missing (bash scripts/setup.sh)";         \
    }                                                                                 \
  } while (0)

// Reduces a path to its last component, since the directory depends on the machine. Without a
// slash rfind gives npos, and adding 1 wraps to 0, so the whole path is kept. A missing font
// becomes "(none)", which fails the comparison with a readable message.
std::string fileOf(const SystemFont* font) {
  if (font == nullptr) return "(none)";
  return font->path.substr(font->path.rfind('/') + 1);
}

// Runs the same choice over the installed fonts. Weights with no exact file go to the nearest one:
// an oblique 900 is served by BoldOblique and an upright 100 by ExtraLight.
TEST(SystemFonts, FontconfigsFamiliesServeStylesByExactName) {
  REQUIRE_DEJAVU();
  const struct {
    const char* family;
    bool italic;
    int32_t weight;
    const char* file;
  } cases[] = {
      {"DejaVu Sans", false, 400, "DejaVuSans.ttf"},
      {"DejaVu Sans", false, 700, "DejaVuSans-Bold.ttf"},
      {"DejaVu Sans", true, 400, "DejaVuSans-Oblique.ttf"},
      {"DejaVu Sans", true, 900, "DejaVuSans-BoldOblique.ttf"},
      {"DejaVu Sans", false, 100, "DejaVuSans-ExtraLight.ttf"},
      {"DejaVu Sans Condensed", false, 400, "DejaVuSansCondensed.ttf"},
      {"DejaVu Serif", true, 400, "DejaVuSerif-Italic.ttf"},
      {"DejaVu Sans Mono", false, 400, "DejaVuSansMono.ttf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fileOf(systemFonts().pick(c.family, c.italic, c.weight)), c.file) << c.family << " " << c.weight;
  }
  EXPECT_TRUE(fontFamilyExists("DejaVu Sans Condensed"));
  // Neither a different case nor the beginning of a name is accepted as the family.
  EXPECT_FALSE(fontFamilyExists("dejavu sans"));
  EXPECT_FALSE(fontFamilyExists("DejaVu"));
  EXPECT_FALSE(fontFamilyExists(""));
}

}  // namespace
}  // namespace quarix
