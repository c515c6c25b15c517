/*
 * Turns a script's filter text into description and pattern pairs with one splitter, run over the
 * lines and then over each pattern line; the pieces are views into the caller's text until they
 * are copied into a filter.
 */
#include "platform/file_dialog_filter.h"

namespace quarix::platform {

namespace {

// Empty pieces are kept: "a;" gives "a" and "", and empty text gives one empty piece, so a blank
// line still counts in the pairing.
std::vector<std::string_view> splitOn(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find(separator, at);
    if (end == std::string_view::npos) end = text.size();
    parts.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::vector<FileDialogFilter> parseFileDialogFilter(std::string_view text) {
  std::vector<FileDialogFilter> filters;
  const std::vector<std::string_view> lines = splitOn(text, '\n');
  // The bound keeps lines[i + 1] in range: of three lines, the third is left out.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    FileDialogFilter filter;
    filter.description = std::string(trimmed(lines[i]));
    for (std::string_view pattern : splitOn(lines[i + 1], ';')) {
      pattern = trimmed(pattern);
      if (pattern.empty()) continue;
      filter.patterns.emplace_back(pattern == "*.*" ? "*" : pattern);
    }
    if (!filter.patterns.empty()) filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace quarix::platform
