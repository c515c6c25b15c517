// The parse session and the calls that the generated lexer and parser make
// into it. This file includes the generated headers, whose token macros
// collide with token_types.h, so it uses neither that header nor its names.
#include "compiler/grammar/script_parser.h"

#include "support/log.h"

#include <cstring>
#include <deque>
#include <exception>
#include <limits>

#include "Quarix1Lexer.h"
#include "Quarix1Parser.h"

namespace quarix {

namespace {

constexpr ANTLR3_UINT32 kSizeHint = 1025;

// Changes ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched. Null gives an empty string, which lets the grammar's calls pass a
// missing name straight in.
std::string lowerCase(const char* text) {
  std::string copy = text == nullptr ? "" : text;
  for (char& c : copy) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return copy;
}

// Copies by length rather than up to a zero byte. The copy matters because the runtime's string is
// freed with the object that made it, while the result may be kept longer.
std::string stringText(pANTLR3_STRING text) {
  if (text == nullptr || text->chars == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text->chars), text->len);
}

std::string_view withoutByteOrderMark(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return bytes;
}

}  // namespace

// The state of one session, used by parse through impl_ and by lex as a local object. The
// generated lexer and parser hold plain pointers to it, so it must stay at one address while they
// exist.
struct ScriptParser::Impl {
  explicit Impl(ParserHooks& hooksIn) : hooks(hooksIn) {}
  ~Impl();

  pANTLR3_INPUT_STREAM openStream(std::string_view bytes, const std::string& name);
  bool makeLexer(std::string_view source, const std::string& streamName);
  pANTLR3_INPUT_STREAM openInclude(bool once, const char* literal, ANTLR3_UINT32 depth);
  void displayError(pANTLR3_BASE_RECOGNIZER recognizer);

  // Held by reference: the host must outlive the session.
  ParserHooks& hooks;
  // Stream texts and names must outlive their streams and the tokens read
  // from them, so the session keeps them until it ends.
  std::deque<std::string> texts;
  // Adding to the end of a deque leaves its elements where they are, so pointers handed to earlier
  // streams stay valid when an include adds another. A vector would move short strings, whose
  // characters are stored inside the string object.
  std::deque<std::string> names;
  // The top stream and the included ones, in the order they were opened; the destructor closes
  // them.
  std::vector<pANTLR3_INPUT_STREAM> streams;
  pQuarix1Lexer lexer = nullptr;
  pANTLR3_COMMON_TOKEN_STREAM tokens = nullptr;
  pQuarix1Parser parser = nullptr;
  // Refused includes, which the runtime's own counters know nothing about; errorCount adds them.
  int includeErrors = 0;
  bool parsed = false;
  bool operatorLevelRules = false;
  std::string topStreamName;  // for errors whose token names no stream
};

namespace {
// Declared early because makeLexer stores its address, while its body needs the complete Impl.
void displayParserError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8*);
}  // namespace

// Frees in the reverse order of making: the parser reads the token stream, which reads the lexer,
// which reads the character streams. The null tests cover a session whose setup stopped halfway.
// The texts and names are members, so they go only after this body has closed the streams that
// point into them.
ScriptParser::Impl::~Impl() {
  if (parser != nullptr) parser->free(parser);
  if (tokens != nullptr) tokens->free(tokens);
  if (lexer != nullptr) lexer->free(lexer);
  for (pANTLR3_INPUT_STREAM stream : streams) stream->close(stream);
}

pANTLR3_INPUT_STREAM ScriptParser::Impl::openStream(std::string_view bytes, const std::string& name) {
  bytes = withoutByteOrderMark(bytes);
  // The runtime takes a 32-bit length. The limit itself is refused too, which leaves room for the
  // added line end: 4294967294 bytes plus one still fit.
  if (bytes.size() >= std::numeric_limits<ANTLR3_UINT32>::max()) {
    logPrintf(kLogError, "ScriptParser: '%s' is too large to parse (%zu bytes).", name.c_str(), bytes.size());
    return nullptr;
  }
  // The session needs its own copy: the caller's bytes may go away, as those of an IncludedSource
  // do when openInclude returns.
  std::string& text = texts.emplace_back(bytes);
  // A last line without a line end would run on into whatever follows the
  // stream (the line after an include), so every stream ends with one.
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
  const std::string& streamName = names.emplace_back(name);
  // The address of the text is taken only after the line end was added, since appending may move
  // the characters. The runtime reads this memory in place.
  pANTLR3_INPUT_STREAM stream =
      antlr3StringStreamNew(reinterpret_cast<pANTLR3_UINT8>(text.data()), ANTLR3_ENC_8BIT,
                            static_cast<ANTLR3_UINT32>(text.size()),
                            reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(streamName.c_str())));
  if (stream == nullptr) {
    logPrintf(kLogError, "ScriptParser: cannot make an input stream for '%s'.", name.c_str());
    return nullptr;
  }
  // Lookahead is folded to upper case, so keywords match however they are written, while the token
  // text keeps its original case.
  stream->setUcaseLA(stream, ANTLR3_TRUE);
  // The runtime starts the first line at position -1, every later one at 0.
  stream->charPositionInLine = 0;
  streams.push_back(stream);
  return stream;
}

// Shared setup of parse and lex. On false the session may hold a stream without a lexer, which the
// destructor can still clean up.
bool ScriptParser::Impl::makeLexer(std::string_view source, const std::string& streamName) {
  pANTLR3_INPUT_STREAM input = openStream(source, streamName);
  if (input == nullptr) return false;
  lexer = Quarix1LexerNew(input);
  if (lexer == nullptr) {
    logPrintf(kLogError, "ScriptParser: cannot make the lexer for '%s'.", streamName.c_str());
    return false;
  }
  // The session is stored twice: the grammar's actions get it from this field, the error display
  // from userp, since it is handed only the recognizer.
  lexer->session = this;
  lexer->pLexer->rec->state->userp = this;
  // Lexical errors take the parser's path: counted, logged with file and line.
  lexer->pLexer->rec->displayRecognitionError = displayParserError;
  topStreamName = streamName;
  return true;
}

// Null stands for a refused include, nothing to read, or a stream that could not be made. The
// depth is tested before the host is asked, so a refused include reaches no hook: depth 63 is
// still read, 64 is refused.
pANTLR3_INPUT_STREAM ScriptParser::Impl::openInclude(bool once, const char* literal, ANTLR3_UINT32 depth) {
  std::string text = literal == nullptr ? "" : literal;
  if (depth >= static_cast<ANTLR3_UINT32>(kMaxIncludeDepth)) {
    // An include of a file by itself would otherwise nest until memory runs out.
    logPrintf(kLogError, "include of %s not read: includes nest deeper than %d files.", text.c_str(),
              kMaxIncludeDepth);
    ++includeErrors;
    return nullptr;
  }
  std::optional<IncludedSource> source = once ? hooks.parserIncludeOnce(text) : hooks.parserInclude(text);
  if (!source) return nullptr;
  return openStream(source->bytes, source->name);
}

// Translates the runtime's current exception into a RecognitionError and hands it to the host.
// Strings are copied, so the host may keep the error. The stream name is taken from the first
// source that has one: the exception, the failing lexer's input, the stream being read now, and
// last the top stream.
void ScriptParser::Impl::displayError(pANTLR3_BASE_RECOGNIZER recognizer) {
  pANTLR3_EXCEPTION ex = recognizer->state->exception;
  if (ex == nullptr) return;
  RecognitionError error;
  switch (recognizer->type) {
    case ANTLR3_TYPE_PARSER: error.source = RecognitionError::Source::Parser; break;
    case ANTLR3_TYPE_TREE_PARSER: error.source = RecognitionError::Source::TreeParser; break;
    default: error.source = RecognitionError::Source::Lexer; break;
  }
  error.kind = static_cast<int>(ex->type);
  if (ex->message != nullptr) error.message = static_cast<const char*>(ex->message);
  if (ex->streamName != nullptr) error.streamName = stringText(ex->streamName->to8(ex->streamName));
  error.line = static_cast<int>(ex->line);
  error.charPositionInLine = static_cast<int>(ex->charPositionInLine);
  // The runtime's token number is unsigned; its end of input, 0xFFFFFFFF, becomes -1 here, the
  // value that the hooks' side expects.
  error.expectedToken = static_cast<int>(ex->expecting);
  if (error.source == RecognitionError::Source::Lexer) {
    // Where the element that could not be read began: an unterminated
    // comment or string ends at the end of the input, far from its start.
    auto* lexerBase = static_cast<pANTLR3_LEXER>(recognizer->super);
    error.line = static_cast<int>(recognizer->state->tokenStartLine);
    error.charPositionInLine = static_cast<int>(recognizer->state->tokenStartCharPositionInLine);
    if (lexerBase != nullptr && lexerBase->input != nullptr) {
      pANTLR3_INT_STREAM characters = lexerBase->input->istream;
      // Looks one character ahead without consuming it, so recovery goes on from the same place.
      error.atEndOfInput = characters->_LA(characters, 1) == ANTLR3_CHARSTREAM_EOF;
      if (error.streamName.empty() && lexerBase->input->fileName != nullptr) {
        error.streamName = stringText(lexerBase->input->fileName->to8(lexerBase->input->fileName));
      }
    }
  }
  if (error.streamName.empty() && lexer != nullptr && lexer->pLexer->input != nullptr &&
      lexer->pLexer->input->fileName != nullptr) {
    // The end-of-input token names no stream: the one being read does.
    pANTLR3_STRING name = lexer->pLexer->input->fileName;
    error.streamName = stringText(name->to8(name));
  }
  if (error.streamName.empty()) error.streamName = topStreamName;
  // Only a parser error's token is read as a common token here. For end of input the text stays
  // empty and the flag tells the host why.
  if (error.source == RecognitionError::Source::Parser && ex->token != nullptr) {
    auto* token = static_cast<pANTLR3_COMMON_TOKEN>(ex->token);
    error.atEndOfInput = token->getType(token) == ANTLR3_TOKEN_EOF;
    if (!error.atEndOfInput) error.tokenText = stringText(token->getText(token));
  }
  if (ex->expectingSet != nullptr) {
    // The exception holds a static bit list; loading it makes a set that has to be freed below.
    pANTLR3_BITSET set = antlr3BitsetLoad(ex->expectingSet);
    if (set != nullptr) {
      // This is the width of the set in bits, not the number of its members, so each bit is
      // tested. Counting up from 1 gives the ascending order that expectedSet promises.
      ANTLR3_UINT32 bits = set->numBits(set);
      for (ANTLR3_UINT32 type = 1; type < bits; ++type) {
        if (set->isMember(set, type)) error.expectedSet.push_back(static_cast<int>(type));
      }
      set->free(set);
    }
  }
  hooks.reportRecognitionError(error);
}

namespace {

// Valid only for pointers that makeLexer or parse stored, which are always an Impl.
ScriptParser::Impl* sessionOf(void* session) { return static_cast<ScriptParser::Impl*>(session); }

// The parser's error display. The runtime counted the error before calling
// this, so nothing here counts it again.
void displayParserError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8*) {
  auto* session = sessionOf(recognizer->state->userp);
  if (session == nullptr) return;
  try {
    session->displayError(recognizer);
  } catch (const std::exception& e) {
    logPrintf(kLogError, "ScriptParser: error display failed: %s", e.what());
  } catch (...) {
    logPrintf(kLogError, "ScriptParser: error display failed.");
  }
}

// Hooks are C++ and may throw; the generated C frames between here and the
// session must never see an exception.
template <typename Call>
auto guarded(const char* what, Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::exception& e) {
    logPrintf(kLogError, "ScriptParser: %s failed: %s", what, e.what());
  } catch (...) {
    logPrintf(kLogError, "ScriptParser: %s failed.", what);
  }
  // Reached only after an exception: a null pointer for the calls that return one, nothing for the
  // void ones.
  return decltype(call())();
}

}  // namespace

ScriptParser::ScriptParser(ParserHooks& hooks) : impl_(std::make_unique<Impl>(hooks)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
ScriptParser::~ScriptParser() = default;

// Builds the chain from lexer to token stream to parser, ties the parser to the session, then runs
// the start rule. Each failed step logs and returns null, leaving what was already made to the
// destructor.
SyntaxNode ScriptParser::parse(std::string_view source, const std::string& streamName) {
  if (impl_->parsed) {
    logPrintf(kLogError, "ScriptParser::parse: '%s': a parser parses once.", streamName.c_str());
    return nullptr;
  }
  // Set before any work, so a failed attempt uses up the object as well.
  impl_->parsed = true;
  if (!impl_->makeLexer(source, streamName)) return nullptr;
  impl_->tokens = antlr3CommonTokenStreamSourceNew(kSizeHint, TOKENSOURCE(impl_->lexer));
  if (impl_->tokens == nullptr) {
    logPrintf(kLogError, "ScriptParser::parse: cannot make the token stream for '%s'.", streamName.c_str());
    return nullptr;
  }
  impl_->parser = Quarix1ParserNew(impl_->tokens);
  if (impl_->parser == nullptr) {
    logPrintf(kLogError, "ScriptParser::parse: cannot make the parser for '%s'.", streamName.c_str());
    return nullptr;
  }
  // The session, the names and the error display must be in place before the start rule runs,
  // because actions and errors use them from the first token on.
  impl_->parser->session = impl_.get();
  pANTLR3_BASE_RECOGNIZER recognizer = impl_->parser->pParser->rec;
  recognizer->state->userp = impl_.get();
  recognizer->state->tokenNames = quarixTokenNameTable();
  recognizer->displayRecognitionError = displayParserError;
  // Taken in this frame, just before the start rule is called, so the frames of the grammar's
  // rules lie beyond it.
  impl_->parser->stackBase = static_cast<const char*>(__builtin_frame_address(0));
  // The choice is copied here, so changing it after parse has begun has no effect.
  impl_->parser->operatorLevels = impl_->operatorLevelRules ? ANTLR3_TRUE : ANTLR3_FALSE;
  // The tree comes back even when there were syntax errors, so a caller has to look at errorCount
  // as well. Its nodes are freed with the parser.
  return impl_->parser->program(impl_->parser).tree;
}

void ScriptParser::useOperatorLevelRules(bool on) { impl_->operatorLevelRules = on; }

// Adds three separate counters: one refused include, two lexical and three parser errors give 6. A
// failed setup is not among them, so a null tree must be tested for on its own.
int ScriptParser::errorCount() const {
  int count = impl_->includeErrors + lexerErrorCount();
  if (impl_->parser != nullptr) count += static_cast<int>(impl_->parser->pParser->rec->state->errorCount);
  return count;
}

int ScriptParser::lexerErrorCount() const {
  if (impl_->lexer == nullptr) return 0;
  return static_cast<int>(impl_->lexer->pLexer->rec->state->errorCount);
}

// Runs a session of its own with no parser. Include lines still reach the hooks, and everything
// returned is copied because the session ends with this call.
std::vector<LexedToken> ScriptParser::lex(ParserHooks& hooks, std::string_view source, const std::string& streamName,
                                          int* lexerErrors) {
  std::vector<LexedToken> result;
  Impl session(hooks);
  // Cleared first, so the caller gets a defined count even if the lexer cannot be made.
  if (lexerErrors != nullptr) *lexerErrors = 0;
  if (!session.makeLexer(source, streamName)) return result;
  pANTLR3_TOKEN_SOURCE tokenSource = TOKENSOURCE(session.lexer);
  for (;;) {
    // Pulls straight from the lexer instead of a token stream, so tokens on the hidden channel
    // arrive in order with the others.
    pANTLR3_COMMON_TOKEN token = tokenSource->nextToken(tokenSource);
    if (token == nullptr || token->getType(token) == ANTLR3_TOKEN_EOF) break;
    LexedToken& out = result.emplace_back();
    out.type = static_cast<int>(token->getType(token));
    out.channel = token->getChannel(token);
    out.text = stringText(token->getText(token));
    out.line = static_cast<int>(token->getLine(token));
    out.charPosition = static_cast<int>(token->getCharPositionInLine(token));
    // The token's own input is asked, so a token from an included file carries that file's name.
    if (token->input != nullptr) out.streamName = stringText(token->input->fileName);
  }
  if (lexerErrors != nullptr) *lexerErrors = static_cast<int>(session.lexer->pLexer->rec->state->errorCount);
  return result;
}

}  // namespace quarix

// ---------------------------------------------------------------------------
// Calls from the grammar's actions.

using quarix::guarded;
using quarix::lowerCase;
using quarix::sessionOf;
using quarix::SyntaxNode;
using quarix::TypeDescriptor;

// Null tells the lexer that there is no stream to enter, whether the include was refused,
// empty-handed or ended in an exception.
extern "C" pANTLR3_INPUT_STREAM quarixOpenInclude(void* session, ANTLR3_BOOLEAN once, const char* literal,
                                                  ANTLR3_UINT32 depth) {
  if (session == nullptr) return nullptr;
  return guarded("include", [&] { return sessionOf(session)->openInclude(once != ANTLR3_FALSE, literal, depth); });
}

extern "C" void* quarixDefineClass(void* session, const char* baseName, const char* className) {
  if (session == nullptr) return nullptr;
  return guarded("DEFINE", [&]() -> void* {
    quarix::ParserHooks& hooks = sessionOf(session)->hooks;
    // An unknown base gives whatever the host returns for it, and that goes unchanged into the
    // declaration.
    TypeDescriptor* base = hooks.parserFindClass(lowerCase(baseName));
    return hooks.parserDeclareClass(lowerCase(className), base);
  });
}

// For class Button and instance OkButton the host is asked to find and declare "button", then to
// declare "OkButton" with that class as base, then to add the member "okbutton" to the enclosing
// class. The class comes first because both later calls need its result.
extern "C" void* quarixDeclareInstance(void* session, void* enclosingClass, const char* className,
                                       const char* instanceName) {
  if (session == nullptr) return nullptr;
  return guarded("INSTANCE", [&]() -> void* {
    quarix::ParserHooks& hooks = sessionOf(session)->hooks;
    const std::string lowerClass = lowerCase(className);
    TypeDescriptor* found = hooks.parserFindClass(lowerClass);
    TypeDescriptor* instanceClass = hooks.parserDeclareClass(lowerClass, found);
    hooks.parserDeclareClass(instanceName == nullptr ? "" : instanceName, instanceClass);
    // An instance outside any class becomes a member of nothing.
    if (enclosingClass != nullptr) {
      hooks.parserDeclareInstanceMember(static_cast<TypeDescriptor*>(enclosingClass), lowerCase(instanceName),
                                        instanceClass);
    }
    // The result is the class named in the statement, not the one declared for the instance.
    return instanceClass;
  });
}

extern "C" void quarixQueueFunction(void* session, pANTLR3_BASE_TREE node, void* currentClass, const char* name,
                                    ANTLR3_BOOLEAN isEvent) {
  if (session == nullptr) return;
  guarded(isEvent ? "EVENT" : "METHOD", [&] {
    quarix::ParserHooks& hooks = sessionOf(session)->hooks;
    auto* owner = static_cast<TypeDescriptor*>(currentClass);
    // The member is declared before the body is queued. Without an owner there is no member, and
    // the declaration is queued with a null owner.
    if (owner != nullptr) hooks.parserDeclarePendingMember(node, owner, lowerCase(name));
    if (isEvent) {
      hooks.parserAddEventDeclaration(node, owner);
    } else {
      hooks.parserAddMethodDeclaration(node, owner);
    }
  });
}

extern "C" void quarixDeclarePendingMember(void* session, pANTLR3_BASE_TREE node, void* ownerClass,
                                           const char* name) {
  if (session == nullptr) return;
  guarded("PROPERTY member", [&] {
    sessionOf(session)->hooks.parserDeclarePendingMember(node, static_cast<TypeDescriptor*>(ownerClass),
                                                         lowerCase(name));
  });
}

extern "C" void quarixReportNestingTooDeep(void* session) {
  if (session == nullptr) return;
  // The first name is that of the top stream, since makeLexer opens it before any include; the
  // message names it even when the deep nesting is in an included file.
  const std::string& name = sessionOf(session)->names.front();
  quarix::logPrintf(quarix::kLogError, "'%s': blocks or expressions nest too deeply to parse.", name.c_str());
}
