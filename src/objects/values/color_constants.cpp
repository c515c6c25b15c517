/*
 * Holds a fixed table that pairs colour names with their colour words, and serves it as a whole
 * span or by a search for one name. parseColorText uses the search once it has stripped the
 * "color." or "colour." prefix. The table is constant, so both functions can be called at any time
 * without setup or locking. Spelling variants such as gray and grey are separate rows with equal
 * values, so the search needs no alias logic.
 */
#include "objects/values/color_constants.h"

#include <iterator>

namespace quarix {

namespace {

// The extended colour keywords (#RRGGBB, opaque), then "transparent".
constexpr NamedColor kNamedColors[] = {
    {"alice_blue", 0xF0F8FFFF}, {"antique_white", 0xFAEBD7FF}, {"aqua", 0x00FFFFFF},
    {"aquamarine", 0x7FFFD4FF}, {"azure", 0xF0FFFFFF}, {"beige", 0xF5F5DCFF},
    {"bisque", 0xFFE4C4FF}, {"black", 0x000000FF}, {"blanched_almond", 0xFFEBCDFF},
    {"blue", 0x0000FFFF}, {"blue_violet", 0x8A2BE2FF}, {"brown", 0xA52A2AFF},
    {"burly_wood", 0xDEB887FF}, {"cadet_blue", 0x5F9EA0FF}, {"chartreuse", 0x7FFF00FF},
    {"chocolate", 0xD2691EFF}, {"coral", 0xFF7F50FF}, {"cornflower_blue", 0x6495EDFF},
    {"cornsilk", 0xFFF8DCFF}, {"crimson", 0xDC143CFF}, {"cyan", 0x00FFFFFF},
    {"dark_blue", 0x00008BFF}, {"dark_cyan", 0x008B8BFF}, {"dark_goldenrod", 0xB8860BFF},
    {"dark_gray", 0xA9A9A9FF}, {"dark_grey", 0xA9A9A9FF}, {"dark_green", 0x006400FF},
    {"dark_khaki", 0xBDB76BFF}, {"dark_magenta", 0x8B008BFF}, {"dark_olive_green", 0x556B2FFF},
    {"dark_orange", 0xFF8C00FF}, {"dark_orchid", 0x9932CCFF}, {"dark_red", 0x8B0000FF},
    {"dark_salmon", 0xE9967AFF}, {"dark_sea_green", 0x8FBC8FFF}, {"dark_slate_blue", 0x483D8BFF},
    {"dark_slate_gray", 0x2F4F4FFF}, {"dark_slate_grey", 0x2F4F4FFF}, {"dark_turquoise", 0x00CED1FF},
    {"dark_violet", 0x9400D3FF}, {"deep_pink", 0xFF1493FF}, {"deep_sky_blue", 0x00BFFFFF},
    {"dim_gray", 0x696969FF}, {"dim_grey", 0x696969FF}, {"dodger_blue", 0x1E90FFFF},
    {"firebrick", 0xB22222FF}, {"floral_white", 0xFFFAF0FF}, {"forest_green", 0x228B22FF},
    {"fuchsia", 0xFF00FFFF}, {"gainsboro", 0xDCDCDCFF}, {"ghost_white", 0xF8F8FFFF},
    {"gold", 0xFFD700FF}, {"goldenrod", 0xDAA520FF}, {"gray", 0x808080FF},
    {"grey", 0x808080FF}, {"green", 0x008000FF}, {"green_yellow", 0xADFF2FFF},
    {"honeydew", 0xF0FFF0FF}, {"hot_pink", 0xFF69B4FF}, {"indian_red", 0xCD5C5CFF},
    {"indigo", 0x4B0082FF}, {"ivory", 0xFFFFF0FF}, {"khaki", 0xF0E68CFF},
    {"lavender", 0xE6E6FAFF}, {"lavender_blush", 0xFFF0F5FF}, {"lawn_green", 0x7CFC00FF},
    {"lemon_chiffon", 0xFFFACDFF}, {"light_blue", 0xADD8E6FF}, {"light_coral", 0xF08080FF},
    {"light_cyan", 0xE0FFFFFF}, {"light_goldenrod_yellow", 0xFAFAD2FF}, {"light_gray", 0xD3D3D3FF},
    {"light_grey", 0xD3D3D3FF}, {"light_green", 0x90EE90FF}, {"light_pink", 0xFFB6C1FF},
    {"light_salmon", 0xFFA07AFF}, {"light_sea_green", 0x20B2AAFF}, {"light_sky_blue", 0x87CEFAFF},
    {"light_slate_gray", 0x778899FF}, {"light_slate_grey", 0x778899FF}, {"light_steel_blue", 0xB0C4DEFF},
    {"light_yellow", 0xFFFFE0FF}, {"lime", 0x00FF00FF}, {"lime_green", 0x32CD32FF},
    {"linen", 0xFAF0E6FF}, {"magenta", 0xFF00FFFF}, {"maroon", 0x800000FF},
    {"medium_aquamarine", 0x66CDAAFF}, {"medium_blue", 0x0000CDFF}, {"medium_orchid", 0xBA55D3FF},
    {"medium_purple", 0x9370DBFF}, {"medium_sea_green", 0x3CB371FF}, {"medium_slate_blue", 0x7B68EEFF},
    {"medium_spring_green", 0x00FA9AFF}, {"medium_turquoise", 0x48D1CCFF}, {"medium_violet_red", 0xC71585FF},
    {"midnight_blue", 0x191970FF}, {"mint_cream", 0xF5FFFAFF}, {"misty_rose", 0xFFE4E1FF},
    {"moccasin", 0xFFE4B5FF}, {"navajo_white", 0xFFDEADFF}, {"navy", 0x000080FF},
    {"old_lace", 0xFDF5E6FF}, {"olive", 0x808000FF}, {"olive_drab", 0x6B8E23FF},
    {"orange", 0xFFA500FF}, {"orange_red", 0xFF4500FF}, {"orchid", 0xDA70D6FF},
    {"pale_goldenrod", 0xEEE8AAFF}, {"pale_green", 0x98FB98FF}, {"pale_turquoise", 0xAFEEEEFF},
    {"pale_violet_red", 0xDB7093FF}, {"papaya_whip", 0xFFEFD5FF}, {"peach_puff", 0xFFDAB9FF},
    {"peru", 0xCD853FFF}, {"pink", 0xFFC0CBFF}, {"plum", 0xDDA0DDFF},
    {"powder_blue", 0xB0E0E6FF}, {"purple", 0x800080FF}, {"red", 0xFF0000FF},
    {"rosy_brown", 0xBC8F8FFF}, {"royal_blue", 0x4169E1FF}, {"saddle_brown", 0x8B4513FF},
    {"salmon", 0xFA8072FF}, {"sandy_brown", 0xF4A460FF}, {"sea_green", 0x2E8B57FF},
    {"sea_shell", 0xFFF5EEFF}, {"sienna", 0xA0522DFF}, {"silver", 0xC0C0C0FF},
    {"sky_blue", 0x87CEEBFF}, {"slate_blue", 0x6A5ACDFF}, {"slate_gray", 0x708090FF},
    {"slate_grey", 0x708090FF}, {"snow", 0xFFFAFAFF}, {"spring_green", 0x00FF7FFF},
    {"steel_blue", 0x4682B4FF}, {"tan", 0xD2B48CFF}, {"teal", 0x008080FF},
    {"thistle", 0xD8BFD8FF}, {"tomato", 0xFF6347FF}, {"turquoise", 0x40E0D0FF},
    {"violet", 0xEE82EEFF}, {"wheat", 0xF5DEB3FF}, {"white", 0xFFFFFFFF},
    {"white_smoke", 0xF5F5F5FF}, {"yellow", 0xFFFF00FF}, {"yellow_green", 0x9ACD32FF},
    {"transparent", 0x00000000},
};
// Ties the table to the entry count stated in the header. Adding or dropping a row stops the build
// until this number is changed, and the header's comment should change with it.
static_assert(std::size(kNamedColors) == 148);

}  // namespace

// The array converts to a span that carries its own length. It points at static storage, so
// callers may keep it for the life of the program but must not write through it.
std::span<const NamedColor> namedColors() { return kNamedColors; }

// On a miss *value is left untouched, so a caller that reads it anyway must set it first. On a hit
// it is written without a check, so the pointer must not be null.
bool findNamedColor(std::string_view name, uint32_t* value) {
  // A linear scan in table order. Names are unique but values are not: aqua and cyan share
  // 0x00FFFFFF, so a search from value to name would have several answers.
  for (const NamedColor& color : kNamedColors) {
    // Compares whole strings, length included, with no folding: "color.Red" finds nothing and
    // parses to 0, although the prefix itself may be written in any case.
    if (name == color.name) {
      *value = color.value;
      // The bool is what tells a hit from a miss, because the value cannot: "transparent" is found
      // with the value 0, the same word that parseColorText gives for unreadable text.
      return true;
    }
  }
  return false;
}

}  // namespace quarix
