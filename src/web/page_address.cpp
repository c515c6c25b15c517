#include "web/page_address.h"

#include <cctype>

namespace quarix {

bool hasAddressScheme(const std::string& text) {
  // A scheme is a letter, then letters, digits, '+', '-' or '.', then ':'.
  // One letter before ':' is a drive name, not a scheme.
  if (text.empty() || std::isalpha(static_cast<unsigned char>(text[0])) == 0) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':') return i > 1;
    if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

std::string pageAddress(const std::string& text, const std::string& workingFolder) {
  if (text.empty() || hasAddressScheme(text) || text.front() == '/') return text;
  if (workingFolder.empty()) return text;
  return workingFolder.back() == '/' ? workingFolder + text : workingFolder + "/" + text;
}

}  // namespace quarix
