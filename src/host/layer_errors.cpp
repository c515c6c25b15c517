// The parser's error display: the position and kind texts of each syntax
// error go to the log with the place they concern; a mismatched set also
// lists what was expected on the standard error stream.
#include <cstdio>

#include "compiler/grammar/recognition_error.h"
#include "host/quarix_layer.h"
#include "support/log.h"

namespace quarix {
namespace {

void syntaxDiagnostic(const RecognitionError& error, const std::string& text) {
  if (text.empty()) return;
  logPrintf(kLogWarning, "%s(%d): %s", error.streamName.c_str(), error.line, text.c_str());
}

}  // namespace

// The runtime has counted the error already; nothing is counted here.
void Layer::reportRecognitionError(const RecognitionError& error) {
  syntaxDiagnostic(error, recognitionPositionMessage(error));
  syntaxDiagnostic(error, recognitionKindMessage(error));
  std::string expected = expectedSetListing(error);
  if (!expected.empty()) std::fputs(expected.c_str(), stderr);
}

}  // namespace quarix
