/*
 * Checks how a list of words becomes options, a script path and the argument list for LLVM. Each
 * table row is parsed by parseCommandLine, then scriptPathArgument gets the same words together
 * with the parsed options. A second test feeds parsed options to llvmArguments.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

namespace quarix {
namespace {

// Rows fill these fields by position, so a field added or moved here has to change in every row
// too.
struct OptionCase {
  // The first word is the program's name and is never taken as the script: {"q"} alone expects an
  // empty path.
  std::vector<std::string> words;
  std::string renderer;
  std::string output;
  bool notFast;
  std::string script;
  // Compared as a whole, so text, order and count all matter: "-xy" must give x, then y. A refusal
  // does not end parsing; a.q is still found after it.
  std::vector<std::string> refusals;
  const char* why;
};

TEST(CommandLine, OptionsAndScriptPath) {
  const OptionCase cases[] = {
      {{"q"}, "auto", "", false, "", {}, "defaults"},
      {{"q", "--renderer=null", "a.q"}, "null", "", false, "a.q", {}, "value after ="},
      {{"q", "--renderer", "none", "a.q"}, "none", "", false, "a.q", {}, "value as next word"},
      {{"q", "--rend=null", "a.q"}, "null", "", false, "a.q", {}, "unique prefix"},
      {{"q", "--output=/tmp/x", "--not-fast", "a.q"}, "auto", "/tmp/x", true, "a.q", {}, "flag and output"},
      {{"q", "--renderer"}, "auto", "", false, "", {"option requires an argument -- renderer"}, "missing value ignored"},
      {{"q", "--f", "a.q"}, "auto", "", false, "a.q", {"ambiguous option -- f"}, "fullscreen and fsaa share f"},
      {{"q", "--bogus=1", "a.q"}, "auto", "", false, "a.q", {"unknown option -- bogus=1"}, "unknown long option"},
      {{"q", "--vsync=1", "a.q"}, "auto", "", false, "a.q", {"option doesn't take an argument -- vsync"}, "flag with a value"},
      {{"q", "-xy", "a.q"}, "auto", "", false, "a.q", {"unknown option -- x", "unknown option -- y"}, "no short options"},
      {{"q", "a.q", "--renderer=null"}, "auto", "", false, "a.q", {}, "options after the script are not parsed"},
      {{"q", "a.q", "b.q"}, "auto", "", false, "a.q", {}, "second positional ignored"},
      {{"q", "--", "-PSN_0_1", "a.q"}, "auto", "", false, "a.q", {}, "-psn_ skipped after --"},
      {{"q", "-psn_1", "a.q"},
       "auto", "", false, "a.q",
       {"unknown option -- p", "unknown option -- s", "unknown option -- n", "unknown option -- _", "unknown option -- 1"},
       "-psn_ without -- is short options"},
      {{"q", "--renderer=dx9", "--renderer=null", "a.q"}, "null", "", false, "a.q", {}, "last value wins"},
      {{"q", "-", "a.q"}, "auto", "", false, "-", {}, "a lone dash is positional"},
  };
  for (const OptionCase& c : cases) {
    CommandLineOptions options = parseCommandLine(c.words);
    EXPECT_EQ(options.renderer, c.renderer) << c.why;
    EXPECT_EQ(options.output, c.output) << c.why;
    EXPECT_EQ(options.notFast, c.notFast) << c.why;
    // A value given as its own word must not pass for the script: "--renderer none a.q" yields
    // a.q, not none.
    EXPECT_EQ(scriptPathArgument(c.words, options), c.script) << c.why;
    EXPECT_EQ(options.refusals, c.refusals) << c.why;
  }
}

TEST(CommandLine, LlvmArguments) {
  CommandLineOptions plain = parseCommandLine({"q"});
  EXPECT_EQ(llvmArguments("q", plain), (std::vector<std::string>{"q", "-fast-isel", "-enable-nontrivial-unswitch"}));
  CommandLineOptions logged = parseCommandLine({"q", "--output=l.txt", "--not-fast"});
  // --not-fast drops -fast-isel, and --output adds two separate words, the flag and then its path.
  EXPECT_EQ(llvmArguments("q", logged),
            (std::vector<std::string>{"q", "-info-output-file", "l.txt", "-enable-nontrivial-unswitch"}));
}

}  // namespace
}  // namespace quarix
