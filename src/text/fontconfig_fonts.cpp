// The system's fonts as fontconfig lists them: family names, full name,
// file and face, weight, slant and width of every outline font.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "support/log.h"
#include "text/system_fonts.h"

namespace quarix {
namespace {

struct ListedFont {
  SystemFont font;
  std::vector<std::string> families;
};

// The value belongs to the pattern; returning a std::string copies it, so it outlives the font
// set. A missing value gives an empty string.
std::string stringOf(FcPattern* pattern, const char* object, int id = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, id, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

// Numbers may be stored as integers or reals; ranges (variable fonts) and
// missing values give the fallback.
double numberOf(FcPattern* pattern, const char* object, double fallback) {
  double value = 0;
  return FcPatternGetDouble(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

bool readFont(FcPattern* pattern, ListedFont& listed) {
  listed.font.path = stringOf(pattern, FC_FILE);
  if (listed.font.path.empty()) return false;
  // A font can carry several family names, numbered from 0. stringOf returns an empty string past
  // the last one, which ends the loop.
  for (int id = 0;; ++id) {
    std::string family = stringOf(pattern, FC_FAMILY, id);
    if (family.empty()) break;
    listed.families.push_back(std::move(family));
  }
  if (listed.families.empty()) return false;
  listed.font.fullName = stringOf(pattern, FC_FULLNAME);
  int index = 0;
  // Without an index in the pattern, faceIndex keeps the default of SystemFont.
  if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch) listed.font.faceIndex = index;
  // Fontconfig has its own weight scale, where regular is 80; the conversion turns that into
  // OpenType's 400, so a font without a weight counts as regular.
  const double weight = FcWeightToOpenTypeDouble(numberOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR));
  // The conversion gives a negative result for a weight it cannot map.
  listed.font.weight = weight > 0 ? static_cast<int32_t>(std::lround(weight)) : 400;
  listed.font.width = static_cast<int32_t>(std::lround(numberOf(pattern, FC_WIDTH, FC_WIDTH_NORMAL)));
  // Italic and oblique both differ from roman, so both count as italic.
  listed.font.italic = numberOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
  return true;
}

}  // namespace

// Copies what it needs into its own vector before fontconfig is shut down, then sorts and hands
// the fonts to the list. Nothing from fontconfig may be used after FcFini.
void listFontconfigFonts(SystemFontList& list) {
  if (FcInit() != FcTrue) {
    logPrintf(kLogWarning, "unable to list the system fonts: fontconfig did not start.");
    return;
  }
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
  FcFontSet* set = nullptr;
  // Only outline fonts are asked for, which leaves out bitmap fonts. If a step here fails, set
  // stays null and the warning below covers it.
  if (pattern != nullptr && objects != nullptr && FcPatternAddBool(pattern, FC_OUTLINE, FcTrue) == FcTrue) {
    set = FcFontList(nullptr, pattern, objects);
  }
  std::vector<ListedFont> fonts;
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      ListedFont listed;
      if (readFont(set->fonts[i], listed)) fonts.push_back(std::move(listed));
    }
    FcFontSetDestroy(set);
  } else {
    logPrintf(kLogWarning, "unable to list the system fonts: fontconfig listed nothing.");
  }
  // Either object may be null after a failed allocation, and both must go before FcFini.
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  // The list is read once; fontconfig's configuration and caches are not
  // needed after it.
  FcFini();
  // Fontconfig's listing order is not relied on: path and then face index fix the order in which
  // add sees the fonts, so faces of one collection file follow each other by index.
  std::sort(fonts.begin(), fonts.end(), [](const ListedFont& a, const ListedFont& b) {
    return std::tie(a.font.path, a.font.faceIndex) < std::tie(b.font.path, b.font.faceIndex);
  });
  for (const ListedFont& listed : fonts) list.add(listed.font, listed.families);
}

}  // namespace quarix
