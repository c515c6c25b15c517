/*
 * Turns resource names into lower-case keys with '/' separators, and resolves "." and ".." in
 * names that come from a package, giving an empty string for those it refuses.
 */
#include <vector>

#include "assets/package.h"
#include "support/paths.h"

namespace quarix {

std::u16string normaliseResourceName(const std::u16string& name) { return toLowerPath(toForwardSlashes(name)); }

std::u16string confineResourceName(const std::u16string& normalisedName) {
  const std::u16string& name = normalisedName;
  if (name.empty() || name.front() == u'/') return {};
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find(u'/', start);
    if (end == std::u16string::npos) end = name.size();
    std::u16string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      // In "a/../../b" the second ".." finds no part left to drop, so the whole name is refused.
      if (parts.empty()) return {};
      parts.pop_back();
      continue;
    }
    // A drive letter would make the name absolute on the original platform.
    if (parts.empty() && part.find(u':') != std::u16string::npos) return {};
    parts.push_back(std::move(part));
  }
  // A name such as "x/.." leaves no parts, so it too gives an empty string.
  std::u16string confined;
  for (const std::u16string& part : parts) {
    if (!confined.empty()) confined += u'/';
    confined += part;
  }
  return confined;
}

}  // namespace quarix
