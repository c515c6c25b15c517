#pragma once
// The engine's long-option parser. Options come first, each as two dashes and
// a name (a unique prefix selects it); an argument follows after "=" or as the
// next word. Parsing stops at the first word that is not an option, or after
// a lone "--". Refusals are collected as texts for the standard error stream.

#include <string>
#include <vector>

namespace quarix {

struct CommandLineOptions {
  std::string renderer = "auto";
  std::string compile;
  std::string touch = "auto";
  std::string output;
  bool fullscreen = false;
  bool vsync = false;
  bool fsaa = false;
  bool notFast = false;

  // Index of the first word after the options (the script path, if any).
  size_t nextArgument = 1;
  // True when parsing ended at a lone "--".
  bool endedAtDoubleDash = false;
  // The parser's refusals, one text each, without a line end.
  std::vector<std::string> refusals;
};

// Parses the words of the command line; words[0] is the program.
CommandLineOptions parseCommandLine(const std::vector<std::string>& words);

// The script path chosen by the command line, or "" when none was given.
// A "-psn_" word right after a lone "--" is skipped.
std::string scriptPathArgument(const std::vector<std::string>& words, const CommandLineOptions& options);

// The options handed to LLVM's own option parser.
std::vector<std::string> llvmArguments(const std::string& program, const CommandLineOptions& options);

}  // namespace quarix
