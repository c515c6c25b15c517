/*
 * Cuts a UTF-16 command line into words with a cursor that only moves forward. splitCommandLine
 * reads the program name by its own simpler rule and passes the rest to splitArguments, which
 * alternates between skipping blanks and reading one word with readArgument.
 */
#include "objects/io/command_line_words.h"

namespace quarix {

namespace {

bool isBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

size_t skipBlanks(std::u16string_view text, size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

// One word by the argument rules from `at`; `at` ends after it.
std::u16string readArgument(std::u16string_view text, size_t& at) {
  std::u16string word;
  bool quoted = false;
  while (at < text.size()) {
    const char16_t unit = text[at];
    if (!quoted && isBlank(unit)) break;
    if (unit == u'\\') {
      size_t backslashes = 0;
      while (at < text.size() && text[at] == u'\\') {
        ++backslashes;
        ++at;
      }
      // Three backslashes before a quote give one backslash and a literal quote. With two, the
      // quote is left in place and the next pass toggles quoting.
      if (at < text.size() && text[at] == u'"') {
        word.append(backslashes / 2, u'\\');
        if (backslashes % 2 == 1) {
          word.push_back(u'"');
          ++at;
        }
      } else {
        word.append(backslashes, u'\\');
      }
      continue;
    }
    if (unit == u'"') {
      // The pair adds one quote and quoting stays on, so "a""b" is the word a"b.
      if (quoted && at + 1 < text.size() && text[at + 1] == u'"') {
        word.push_back(u'"');
        at += 2;
        continue;
      }
      quoted = !quoted;
      ++at;
      continue;
    }
    word.push_back(unit);
    ++at;
  }
  return word;
}

}  // namespace

std::vector<std::u16string> splitArguments(std::u16string_view arguments) {
  std::vector<std::u16string> words;
  size_t at = skipBlanks(arguments, 0);
  while (at < arguments.size()) {
    // Each call starts on a non-blank unit and consumes at least that one, so the loop ends. An
    // empty pair of quotes still yields an empty word.
    words.push_back(readArgument(arguments, at));
    at = skipBlanks(arguments, at);
  }
  return words;
}

std::vector<std::u16string> splitCommandLine(std::u16string_view line) {
  size_t at = skipBlanks(line, 0);
  if (at >= line.size()) return {};
  std::u16string program;
  if (line[at] == u'"') {
    const size_t close = line.find(u'"', at + 1);
    // Without a closing quote the rest of the line is the name. Text directly after the closing
    // quote starts the next word.
    const size_t end = close == std::u16string_view::npos ? line.size() : close;
    program.assign(line.substr(at + 1, end - at - 1));
    at = close == std::u16string_view::npos ? line.size() : close + 1;
  } else {
    const size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    program.assign(line.substr(start, at - start));
  }
  std::vector<std::u16string> words{program};
  for (std::u16string& word : splitArguments(line.substr(at))) words.push_back(std::move(word));
  return words;
}

}  // namespace quarix
