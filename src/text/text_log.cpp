/*
 * Formats each message first and uses the finished text as the key in a process-wide set, so one
 * format with different arguments counts as several texts.
 */
#include "text/text_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "support/log.h"

namespace quarix {
namespace {

std::unordered_set<std::string>& loggedTexts() {
  static std::unordered_set<std::string> texts;
  return texts;
}

bool& capacityReported() {
  static bool reported = false;
  return reported;
}

}  // namespace

void logOnce(int level, const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  auto& texts = loggedTexts();
  if (texts.count(text) != 0) return;
  // Tested after the lookup: with 1024 texts held, a known one still returns silently, and the
  // first new one logs the closing line.
  if (texts.size() >= kLogOnceCapacity) {
    if (!capacityReported()) {
      logPrintf(kLogWarning, "too many different text warnings: no more are logged.");
      capacityReported() = true;
    }
    return;
  }
  texts.insert(text);
  logPrintf(level, "%s", text);
}

void forgetLoggedOnceForTesting() {
  loggedTexts().clear();
  capacityReported() = false;
}

}  // namespace quarix
