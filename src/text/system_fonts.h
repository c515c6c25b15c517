#pragma once
// The installed font families: every font file fontconfig lists with an
// outline, under every family name it reports (so "DejaVu Sans Condensed"
// is a family of its own as well as a member of "DejaVu Sans"). Listed
// once, on the first family lookup or existence question; fonts installed
// later are not seen. Window thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

// The family of a style that names none.
inline constexpr const char* kDefaultFontFamily = "DejaVu Sans";

struct SystemFont {
  std::string fullName;  // UTF-8; may be empty
  std::string path;      // UTF-8 file path
  int32_t faceIndex = 0;
  int32_t weight = 400;  // 100 thin .. 400 regular .. 700 bold .. 900 black
  int32_t width = 100;   // fontconfig's width: 100 normal, less condensed
  bool italic = false;   // italic or oblique
};

class SystemFontList {
public:
  // Records the font under each of its families, in the order added; a font
  // whose full name is already recorded is left out (false).
  bool add(const SystemFont& font, const std::vector<std::string>& families);
  bool hasFamily(std::string_view family) const;
  // The family's font with exactly that slant and the weight nearest to
  // `weight`; among equally near ones the width nearest to normal, then
  // the one added first. Null when the family or the slant is missing.
  const SystemFont* pick(std::string_view family, bool italic, int32_t weight) const;
  bool empty() const { return fonts_.empty(); }
  size_t familyCount() const { return families_.size(); }

private:
  std::deque<SystemFont> fonts_;
  std::map<std::string, std::vector<const SystemFont*>, std::less<>> families_;
  std::set<std::string> fullNames_;
};

// Fills the list from fontconfig (in file path order, so the listing does
// not depend on fontconfig's cache order). Failures are logged.
void listFontconfigFonts(SystemFontList& list);

// The process's list, filled on first use.
const SystemFontList& systemFonts();
// Whether a family of exactly that name (UTF-8) is installed.
bool fontFamilyExists(std::string_view family);

}  // namespace quarix
