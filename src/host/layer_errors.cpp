// The parser's error display: the position and kind texts of each syntax
// error go through the compiler's diagnostics, at the place they concern; a
// mismatched set also lists what was expected on the standard error stream.
#include <cstdio>

#include "compiler/grammar/recognition_error.h"
#include "host/quarix_layer.h"
#include "support/text_encoding.h"

namespace quarix {

// The runtime has counted the error already; nothing is counted here.
void Layer::reportRecognitionError(const RecognitionError& error) {
  const std::u16string savedFile = sourceFile;
  const int32_t savedLine = sourceLine;
  sourceLine = error.line;
  if (!error.streamName.empty()) sourceFile = utf8StringToWide(error.streamName);

  const std::string position = recognitionPositionMessage(error);
  if (!position.empty()) report(1, "%s", position.c_str());
  if (error.source == RecognitionError::Source::Lexer) {
    // The line is where the unreadable element began.
    if (error.atEndOfInput) {
      report(1, "unterminated comment or string, at <EOF>");
    } else {
      report(1, "unexpected character, at offset %d", error.charPositionInLine);
    }
  }
  report(1, "%s", recognitionKindMessage(error).c_str());
  const std::string expected = expectedSetListing(error);
  if (!expected.empty()) std::fputs(expected.c_str(), stderr);

  sourceFile = savedFile;
  sourceLine = savedLine;
}

}  // namespace quarix
