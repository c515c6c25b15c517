// What the lexer and parser ask of their host while they run: the include
// hooks, the class and member declarations made by the definition rules, the
// queued method and event declarations, and the display of syntax errors.
// The layer being compiled implements this; tests fill it with a recorder.
#pragma once

#include <antlr3.h>

#include <optional>
#include <string>
#include <vector>

namespace quarix {

struct TypeDescriptor;
struct MemberRecord;

// A node of the syntax tree: the runtime's tree node. Its type is a token
// type (token_types.h), its user pointer `u` holds the class of a DEFINE or
// INSTANCE node.
using SyntaxNode = pANTLR3_BASE_TREE;

// The text of a file named by an include line, and the stream name that its
// tokens carry (the host's choice, usually the file name).
struct IncludedSource {
  std::string name;
  std::string bytes;
};

// One syntax error as the runtime found it.
struct RecognitionError {
  enum class Source { Parser, TreeParser, Lexer };
  Source source = Source::Parser;
  int kind = 0;               // the runtime's exception type, 1 to 10
  std::string message;        // the runtime's message text
  std::string streamName;     // empty when the exception names no stream
  int line = 0;
  int charPositionInLine = 0;
  bool atEndOfInput = false;  // the offending token is the end of input
  int expectedToken = 0;      // kind 2: the token that was required (-1: end of input)
  std::vector<int> expectedSet;  // kind 4: the token types that would fit, ascending
  std::string tokenText;      // the offending token's text, when there is one
};

class ParserHooks {
public:
  virtual ~ParserHooks() = default;

  // Include lines: `literal` is the string literal exactly as written, its
  // delimiters included. No value: nothing to read, go on after the line.
  virtual std::optional<IncludedSource> parserInclude(const std::string& literal) = 0;
  virtual std::optional<IncludedSource> parserIncludeOnce(const std::string& literal) = 0;

  // Definitions. Names are lower-cased copies, except the class that INSTANCE
  // declares after the instance, which keeps the name as written.
  virtual TypeDescriptor* parserFindClass(const std::string& name) = 0;
  virtual TypeDescriptor* parserDeclareClass(const std::string& name, TypeDescriptor* base) = 0;
  virtual MemberRecord* parserDeclareInstanceMember(TypeDescriptor* owner, const std::string& name,
                                                    TypeDescriptor* instanceClass) = 0;
  virtual MemberRecord* parserDeclarePendingMember(SyntaxNode node, TypeDescriptor* owner,
                                                   const std::string& name) = 0;
  virtual void parserAddMethodDeclaration(SyntaxNode node, TypeDescriptor* owner) = 0;
  virtual void parserAddEventDeclaration(SyntaxNode node, TypeDescriptor* owner) = 0;

  // The parser's error display. The runtime has already counted the error
  // (ScriptParser::errorCount): an implementation must not count it again.
  virtual void reportRecognitionError(const RecognitionError& error) = 0;
};

}  // namespace quarix
