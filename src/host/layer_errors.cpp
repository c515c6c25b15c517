// The parser's error display: one position line and one kind line per
// syntax error, in the compiler's diagnostic form.
#include <cstdio>

#include "compiler/grammar/token_types.h"
#include "host/quarix_layer.h"
#include "support/log.h"

namespace quarix {
namespace {

constexpr size_t kMaxExpectedNames = 8;

const char* tokenNameOf(int type) {
  if (type < 1 || type >= kTokenTypeCount) return nullptr;
  return kTokenNames[type];
}

// The syntax-error texts go to the log with the position they concern.
void syntaxDiagnostic(const RecognitionError& error, const std::string& text) {
  logPrintf(kLogWarning, "%s(%d): %s", error.streamName.c_str(), error.line, text.c_str());
}

std::string positionText(const RecognitionError& error) {
  char text[2048];
  if (error.source == RecognitionError::Source::Parser && error.atEndOfInput) {
    std::snprintf(text, sizeof text, "%s, at <EOF>", error.message.c_str());
  } else {
    std::snprintf(text, sizeof text, "%s, at offset %d", error.message.c_str(), error.charPositionInLine);
  }
  return text;
}

std::string kindText(const RecognitionError& error) {
  switch (error.kind) {
    case 1: return "ANTLR3_RECOGNITION_EXCEPTION";
    case 2: {
      const char* expected = error.expectedToken == -1 ? nullptr : tokenNameOf(error.expectedToken);
      return expected ? std::string("ANTLR3_MISMATCHED_TOKEN_EXCEPTION expected ") + expected
                      : std::string("ANTLR3_MISMATCHED_TOKEN_EXCEPTION");
    }
    case 3: return "ANTLR3_NO_VIABLE_ALT_EXCEPTION";
    case 4: return "ANTLR3_MISMATCHED_SET_EXCEPTION";
    case 5: return "ANTLR3_EARLY_EXIT_EXCEPTION";
    case 9: return "ANTLR3_UNWANTED_TOKEN_EXCEPTION";
    case 10: return "ANTLR3_MISSING_TOKEN_EXCEPTION";
    default: return "OTHER_EXCEPTION";
  }
}

// The expected-set listing of a mismatched set, on the standard error stream.
void printExpectedSet(const RecognitionError& error) {
  std::fputs(" : unexpected input...\n  expected one of : ", stderr);
  if (error.expectedSet.empty()) {
    std::fputs("Didn't seem to be expecting anything here\n", stderr);
    return;
  }
  size_t shown = 0;
  for (int type : error.expectedSet) {
    const char* name = tokenNameOf(type);
    if (name == nullptr) continue;
    if (shown == kMaxExpectedNames) break;
    std::fprintf(stderr, "%s%s", shown == 0 ? "" : ", ", name);
    ++shown;
  }
  std::fputs("\n", stderr);
}

}  // namespace

void Layer::reportRecognitionError(const RecognitionError& error) {
  if (error.source != RecognitionError::Source::Lexer) syntaxDiagnostic(error, positionText(error));
  syntaxDiagnostic(error, kindText(error));
  if (error.kind == 4) printExpectedSet(error);
}

}  // namespace quarix
