// One parse of script source: the character streams, the lexer, the token
// stream and the parser, and the syntax tree they build. Everything a parse
// keeps (its state, its streams, its tree) belongs to one ScriptParser, so
// parses on different threads do not meet.
#pragma once

#include "compiler/grammar/parser_hooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

// Included files nest at most this deep; a deeper include is an error.
inline constexpr int kMaxIncludeDepth = 64;

// A token as the lexer produced it, for listings and tests.
struct LexedToken {
  int type = 0;
  uint32_t channel = 0;
  std::string text;
  int line = 0;
  int charPosition = 0;
  std::string streamName;
};

class ScriptParser {
public:
  explicit ScriptParser(ParserHooks& hooks);
  ~ScriptParser();
  ScriptParser(const ScriptParser&) = delete;
  ScriptParser& operator=(const ScriptParser&) = delete;

  // Parses `source` (UTF-8; a leading byte-order mark is skipped, and a last
  // line without a line end gets one) as the stream `streamName`. Returns the
  // statement list, a TOK_STATEMENTS node, or null when the parser could not
  // be made; the tree lives as long as this object. Call once per object.
  SyntaxNode parse(std::string_view source, const std::string& streamName);

  // Before parse: binary operators through one rule per precedence level, the
  // grammar's reference form, instead of the operator table. The trees, the
  // errors and the recovery are the same; tests compare the two.
  void useOperatorLevelRules(bool on);

  // Syntax errors of the parse, each counted once, plus includes refused for
  // nesting too deeply. A parse with errors must not be compiled.
  int errorCount() const;
  // Lexical errors (shown on the standard error stream by the runtime).
  int lexerErrorCount() const;

  // Every token of `source` and of the files it includes, hidden ones too.
  static std::vector<LexedToken> lex(ParserHooks& hooks, std::string_view source,
                                     const std::string& streamName, int* lexerErrors = nullptr);

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quarix
