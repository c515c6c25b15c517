// The texts a host's error display shows for one syntax error.
#pragma once

#include "compiler/grammar/parser_hooks.h"

#include <string>

namespace quarix {

// "<message>, at <EOF>" or "<message>, at offset <n>" for the parser and the
// tree parser; empty for the lexer, which has no position message.
std::string recognitionPositionMessage(const RecognitionError& error);

// The kind message: "ANTLR3_MISMATCHED_TOKEN_EXCEPTION expected TOK_RPAREN",
// "ANTLR3_NO_VIABLE_ALT_EXCEPTION", ..., "OTHER_EXCEPTION".
std::string recognitionKindMessage(const RecognitionError& error);

// For a mismatched set: " : unexpected input...\n  expected one of : " and
// at most eight token names, or the text for an empty set. Empty for other kinds.
std::string expectedSetListing(const RecognitionError& error);

}  // namespace quarix
