/*
 * Holds the fonts in one deque and, for each family name, a list of pointers into it, from which
 * pick chooses a face.
 */
#include "text/system_fonts.h"

#include <cstdlib>

namespace quarix {

bool SystemFontList::add(const SystemFont& font, const std::vector<std::string>& families) {
  // Fonts without a full name skip the duplicate test; otherwise the second of them would be
  // refused.
  if (!font.fullName.empty() && !fullNames_.insert(font.fullName).second) return false;
  // The family lists keep this address. Appending to a deque does not move its elements, as
  // growing a vector would.
  const SystemFont& kept = fonts_.emplace_back(font);
  for (const std::string& family : families) {
    if (family.empty()) continue;
    std::vector<const SystemFont*>& members = families_[family];
    // A font naming one family twice is one member of it.
    if (members.empty() || members.back() != &kept) members.push_back(&kept);
  }
  return true;
}

bool SystemFontList::hasFamily(std::string_view family) const { return families_.find(family) != families_.end(); }

const SystemFont* SystemFontList::pick(std::string_view family, bool italic, int32_t weight) const {
  auto found = families_.find(family);
  if (found == families_.end()) return nullptr;
  const SystemFont* best = nullptr;
  int64_t bestWeight = 0;
  int64_t bestWidth = 0;
  for (const SystemFont* font : found->second) {
    if (font->italic != italic) continue;
    const int64_t weightDistance = std::llabs(static_cast<int64_t>(font->weight) - weight);
    const int64_t widthDistance = std::llabs(static_cast<int64_t>(font->width) - 100);
    // Both comparisons are strict, so a full tie stays with the font added first. For weight 600,
    // fonts of 500 and 700 are equally near; with widths 75 and 100 the second wins.
    if (best == nullptr || weightDistance < bestWeight ||
        (weightDistance == bestWeight && widthDistance < bestWidth)) {
      best = font;
      bestWeight = weightDistance;
      bestWidth = widthDistance;
    }
  }
  return best;
}

const SystemFontList& systemFonts() {
  static const SystemFontList* const list = [] {
    auto* made = new SystemFontList;
    listFontconfigFonts(*made);
    return made;
  }();
  return *list;
}

bool fontFamilyExists(std::string_view family) { return !family.empty() && systemFonts().hasFamily(family); }

}  // namespace quarix
