#include "host/command_line.h"

#include <strings.h>

#include <string_view>

namespace quarix {
namespace {

enum class ArgumentKind { None, Required };

struct LongOption {
  const char* name;
  ArgumentKind argument;
};

// The option table, in its fixed order.
constexpr LongOption kLongOptions[] = {
    {"renderer", ArgumentKind::Required}, {"compile", ArgumentKind::Required},
    {"touch", ArgumentKind::Required},    {"output", ArgumentKind::Required},
    {"fullscreen", ArgumentKind::None},   {"vsync", ArgumentKind::None},
    {"fsaa", ArgumentKind::None},         {"not-fast", ArgumentKind::None},
};
constexpr int kOptionCount = static_cast<int>(std::size(kLongOptions));

// Index of the option that `name` selects: an exact name, else the one option
// it is a prefix of. -1 when none, -2 when the prefix is shared.
int matchOption(std::string_view name) {
  int found = -1;
  for (int i = 0; i < kOptionCount; ++i) {
    std::string_view candidate = kLongOptions[i].name;
    if (candidate == name) return i;
    if (candidate.substr(0, name.size()) != name) continue;
    found = (found == -1) ? i : -2;
  }
  return found;
}

void storeOption(CommandLineOptions& options, int index, const std::string& value) {
  switch (index) {
    case 0: options.renderer = value; break;
    case 1: options.compile = value; break;
    case 2: options.touch = value; break;
    case 3: options.output = value; break;
    case 4: options.fullscreen = true; break;
    case 5: options.vsync = true; break;
    case 6: options.fsaa = true; break;
    case 7: options.notFast = true; break;
    default: break;
  }
}

// Handles one "--name[=value]" word; may use up the next word as its value.
void parseLongOption(const std::vector<std::string>& words, size_t& next, CommandLineOptions& options) {
  std::string_view text = std::string_view(words[next]).substr(2);
  ++next;
  size_t equals = text.find('=');
  std::string_view name = text.substr(0, equals);
  int index = matchOption(name);
  if (index == -1) {
    options.refusals.push_back("unknown option -- " + std::string(text));
    return;
  }
  if (index == -2) {
    options.refusals.push_back("ambiguous option -- " + std::string(name));
    return;
  }
  const LongOption& option = kLongOptions[index];
  if (option.argument == ArgumentKind::None) {
    if (equals != std::string_view::npos) {
      options.refusals.push_back("option doesn't take an argument -- " + std::string(name));
      return;
    }
    storeOption(options, index, {});
    return;
  }
  if (equals != std::string_view::npos) {
    storeOption(options, index, std::string(text.substr(equals + 1)));
    return;
  }
  if (next >= words.size()) {
    options.refusals.push_back("option requires an argument -- " + std::string(name));
    return;
  }
  storeOption(options, index, words[next++]);
}

}  // namespace

CommandLineOptions parseCommandLine(const std::vector<std::string>& words) {
  CommandLineOptions options;
  size_t next = 1;
  while (next < words.size()) {
    const std::string& word = words[next];
    if (word.size() < 2 || word[0] != '-') break;  // a positional word or a lone "-"
    if (word == "--") {
      ++next;
      options.endedAtDoubleDash = true;
      break;
    }
    if (word[1] == '-') {
      parseLongOption(words, next, options);
      continue;
    }
    // One dash and letters: there are no short options, so each letter is refused.
    for (size_t i = 1; i < word.size(); ++i) options.refusals.push_back(std::string("unknown option -- ") + word[i]);
    ++next;
  }
  options.nextArgument = next;
  return options;
}

std::string scriptPathArgument(const std::vector<std::string>& words, const CommandLineOptions& options) {
  size_t index = options.nextArgument;
  if (index < words.size() && strncasecmp(words[index].c_str(), "-psn_", 5) == 0) ++index;
  return index < words.size() ? words[index] : std::string();
}

std::vector<std::string> llvmArguments(const std::string& program, const CommandLineOptions& options) {
  std::vector<std::string> arguments{program};
  if (!options.output.empty()) {
    arguments.push_back("-info-output-file");
    arguments.push_back(options.output);
  }
  if (!options.notFast) arguments.push_back("-fast-isel");
  // A loop that tests a value it never changes (a method's receiver for
  // null) is split into a tested copy and one without the test.
  arguments.push_back("-enable-nontrivial-unswitch");
  return arguments;
}

}  // namespace quarix
