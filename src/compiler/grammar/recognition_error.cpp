/*
 * Turns one RecognitionError into pieces of text that a host can join into its own message: where
 * it happened, which kind it was and which tokens would fit. The three functions share no state,
 * read only the error passed in and can be called in any order.
 */
#include "compiler/grammar/recognition_error.h"

#include "compiler/grammar/token_types.h"

#include <array>
#include <string_view>

namespace quarix {

namespace {

constexpr int kMaxListedExpectedTokens = 8;

struct KindText {
  int kind;
  std::string_view text;
};

// Kinds 6, 7 and 8 have no entry, so they keep the fallback text set in recognitionKindMessage.
constexpr std::array<KindText, 7> kKindTexts{{
    {1, "ANTLR3_RECOGNITION_EXCEPTION"},
    {2, "ANTLR3_MISMATCHED_TOKEN_EXCEPTION"},
    {3, "ANTLR3_NO_VIABLE_ALT_EXCEPTION"},
    {4, "ANTLR3_MISMATCHED_SET_EXCEPTION"},
    {5, "ANTLR3_EARLY_EXIT_EXCEPTION"},
    {9, "ANTLR3_UNWANTED_TOKEN_EXCEPTION"},
    {10, "ANTLR3_MISSING_TOKEN_EXCEPTION"},
}};

}  // namespace

std::string recognitionPositionMessage(const RecognitionError& error) {
  if (error.source == RecognitionError::Source::Lexer) return {};
  // A tree parser error prints its offset even when atEndOfInput is set.
  if (error.source == RecognitionError::Source::Parser && error.atEndOfInput) return error.message + ", at <EOF>";
  return error.message + ", at offset " + std::to_string(error.charPositionInLine);
}

std::string recognitionKindMessage(const RecognitionError& error) {
  std::string text = "OTHER_EXCEPTION";
  for (const KindText& entry : kKindTexts) {
    if (entry.kind == error.kind) text = entry.text;
  }
  // The range test leaves out -1, so a mismatch against end of input shows the kind alone.
  const bool namedToken = error.expectedToken >= 0 && error.expectedToken < kTokenTypeCount;
  if (error.kind == 2 && namedToken) {
    text += " expected ";
    text += tokenName(error.expectedToken);
  }
  return text;
}

std::string expectedSetListing(const RecognitionError& error) {
  if (error.kind != 4) return {};
  std::string text = " : unexpected input...\n  expected one of : ";
  if (error.expectedSet.empty()) return text + "Didn't seem to be expecting anything here\n";
  int listed = 0;
  for (int type : error.expectedSet) {
    // Skipped types do not use up one of the eight places.
    if (type < 1 || type >= kTokenTypeCount) continue;
    if (listed == kMaxListedExpectedTokens) break;
    text += listed == 0 ? "" : ", ";
    text += tokenName(type);
    ++listed;
  }
  return text + "\n";
}

}  // namespace quarix
