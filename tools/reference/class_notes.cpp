/*
 * Turns the text of a table into notes keyed by name, in one pass over its lines. Each line is
 * trimmed, split at its first two bars and checked. A bad line adds an error and reading goes on,
 * so one run reports them all; the notes returned may then be partial, and a caller has to look at
 * errors as well.
 */
#include "class_notes.h"

#include <algorithm>

namespace quarix {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

ClassNotes readClassNotes(std::string_view text, std::vector<std::string>& errors) {
  ClassNotes notes;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // A last line without a newline gives npos: substr above took all the rest, and the empty view
    // ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    const size_t first = line.find('|');
    const size_t second = first == std::string_view::npos ? first : line.find('|', first + 1);
    if (second == std::string_view::npos) {
      errors.push_back(where + "expected \"name | subsystem | description\"");
      continue;
    }
    const std::string name(trimmed(line.substr(0, first)));
    const std::string subsystem(trimmed(line.substr(first + 1, second - first - 1)));
    // Further bars stay in the description: "a | b | c | d" gives "c | d".
    const std::string description(trimmed(line.substr(second + 1)));
    if (name.empty() || subsystem.empty() || description.empty()) {
      errors.push_back(where + "the name, subsystem and description must not be empty");
      continue;
    }
    const auto [found, added] = notes.byName.try_emplace(name, ClassNote{subsystem, description, number});
    if (!added) {
      errors.push_back(where + "'" + name + "' is already described on line " + std::to_string(found->second.line));
      continue;
    }
    // Reached only by accepted lines, so a rejected duplicate cannot add a subsystem.
    if (std::find(notes.subsystems.begin(), notes.subsystems.end(), subsystem) == notes.subsystems.end()) {
      notes.subsystems.push_back(subsystem);
    }
  }
  return notes;
}

}  // namespace quarix
