// Shared helpers of the grammar tests: token lists and trees as short text.
#pragma once

#include "compiler/grammar/script_parser.h"
#include "recording_hooks.h"

#include <string>

namespace quarix::test {

inline std::string escapedText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// Tokens as "NAME(text)" separated by blanks; hidden ones start with "~";
// NL and WS are shown without their text unless it is unusual.
inline std::string tokenList(const std::vector<LexedToken>& tokens) {
  std::string out;
  for (const LexedToken& token : tokens) {
    if (!out.empty()) out += ' ';
    if (token.channel == kHiddenChannel) out += '~';
    out += tokenName(token.type);
    const bool plain = (token.type == NL && token.text == "\n") || (token.type == WS && token.text == " ");
    if (!plain) out += "(" + escapedText(token.text) + ")";
  }
  return out;
}

inline std::string lexToText(const std::string& source, int* errors = nullptr) {
  RecordingHooks hooks;
  return tokenList(ScriptParser::lex(hooks, source, "test", errors));
}

// The statement list of `source` as a tree string, with the parse's error count.
struct ParsedText {
  std::string tree;
  int errors = 0;
  std::vector<std::string> calls;
};

inline ParsedText parseToText(const std::string& source, RecordingHooks* sharedHooks = nullptr) {
  RecordingHooks localHooks;
  RecordingHooks& hooks = sharedHooks != nullptr ? *sharedHooks : localHooks;
  ScriptParser parser(hooks);
  SyntaxNode root = parser.parse(source, "test");
  return ParsedText{treeToString(root), parser.errorCount(), hooks.calls};
}

}  // namespace quarix::test
