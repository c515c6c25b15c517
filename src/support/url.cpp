/*
 * Decides by a fixed list of prefixes whether a name is a URL, with one template serving wide and
 * narrow text.
 */
#include "support/url.h"

#include <array>

namespace quarix {

namespace {

// "file:://" is what older scripts write; "file://" is the standard form.
constexpr std::array<std::string_view, 5> kUrlPrefixes = {"http://", "file:://", "file://", "https://",
                                                          "ftp://"};

template <typename Unit>
bool startsWithAscii(std::basic_string_view<Unit> text, std::string_view prefix) {
  // Keeps text[i] in range below; an empty name fails here for every prefix.
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // The prefixes are ASCII, so the cast gives the matching UTF-16 unit.
    if (text[i] != static_cast<Unit>(prefix[i])) return false;
  }
  return true;
}

template <typename Unit>
bool hasUrlPrefix(std::basic_string_view<Unit> name) {
  for (const std::string_view prefix : kUrlPrefixes) {
    if (startsWithAscii(name, prefix)) return true;
  }
  return false;
}

}  // namespace

bool isUrl(std::u16string_view name) { return hasUrlPrefix(name); }
bool isUrl(std::string_view name) { return hasUrlPrefix(name); }

}  // namespace quarix
