// Prints the tokens, the syntax tree and the hook calls of a script file.
//   quarix_grammar_dump [--tokens] [--tree] [--dump] [--calls] FILE
// With no option, prints the tokens and the tree. Includes are read from the
// script's folder. The exit status is the number of syntax errors (at most 100).
#include "compiler/grammar/script_parser.h"
#include "recording_hooks.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps each token on one output line, since newline tokens would otherwise split the listing.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool tokens = false, tree = false, dump = false, calls = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tokens") == 0) {
      tokens = true;
    } else if (std::strcmp(argv[i], "--tree") == 0) {
      tree = true;
    } else if (std::strcmp(argv[i], "--dump") == 0) {
      dump = true;
    } else if (std::strcmp(argv[i], "--calls") == 0) {
      calls = true;
    } else {
      // Anything that is not a known option is taken as the path, and a later one replaces an
      // earlier one.
      path = argv[i];
    }
  }
  if (path == nullptr) {
    std::fprintf(stderr, "usage: quarix_grammar_dump [--tokens] [--tree] [--dump] [--calls] FILE\n");
    // Usage and read failures return 100, which is also the cap for syntax errors.
    return 100;
  }
  if (!tokens && !tree && !dump && !calls) tokens = tree = true;

  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "quarix_grammar_dump: cannot read '%s'\n", path);
    return 100;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string source = bytes.str();
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent path, and RecordingHooks takes an empty folder to mean
  // that nothing is read from disk. Without the dot, includes beside the script would not be
  // found.
  if (folder.empty()) folder = ".";

  if (tokens) {
    // The token pass gets hooks of its own. Names taken by parserIncludeOnce stay in the object,
    // so sharing it with the parse below could refuse an include there and mix the recorded calls.
    quarix::test::RecordingHooks hooks;
    hooks.includeFolder = folder;
    for (const quarix::LexedToken& token : quarix::ScriptParser::lex(hooks, source, path)) {
      std::printf("%s:%d:%d %s%s '%s'\n", token.streamName.c_str(), token.line, token.charPosition,
                  quarix::tokenName(token.type), token.channel == quarix::kHiddenChannel ? " (hidden)" : "",
                  escaped(token.text).c_str());
    }
  }

  quarix::test::RecordingHooks hooks;
  hooks.includeFolder = folder;
  quarix::ScriptParser parser(hooks);
  // The parse runs even when only tokens were asked for, because the error report and the exit
  // status come from it.
  quarix::SyntaxNode root = parser.parse(source, path);
  if (tree) std::printf("%s\n", quarix::treeToString(root).c_str());
  if (dump) {
    for (const std::string& line : quarix::treeDumpLines(root)) std::printf("%s\n", line.c_str());
  }
  if (calls) {
    for (const std::string& line : hooks.calls) std::printf("%s\n", line.c_str());
  }
  // Errors go to stderr, so the dump on stdout can be compared or piped by itself.
  for (const quarix::RecognitionError& error : hooks.errors) {
    std::fprintf(stderr, "%s(%d): %s\n%s\n%s", error.streamName.c_str(), error.line,
                 quarix::recognitionPositionMessage(error).c_str(), quarix::recognitionKindMessage(error).c_str(),
                 quarix::expectedSetListing(error).c_str());
  }
  const int errors = parser.errorCount();
  if (errors > 0) std::fprintf(stderr, "%d error(s) detected\n", errors);
  // An exit status keeps only its low eight bits on POSIX systems: 256 errors would read as 0,
  // which means success. The cap prevents that.
  return errors > 100 ? 100 : errors;
}
