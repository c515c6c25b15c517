#pragma once
// The process-wide logger: one line per message, appended to the file named
// by the "output" option. Without a log file nothing is written.

#include <cstdint>
#include <string>

namespace quarix {

// Level numbers with a meaning of their own (see logPrintf for the rest).
enum LogLevel : int {
  kLogFatal = 0,
  kLogError = 1,
  kLogWarning = 2,
  kLogInfo = 3,
  kLogRaw = 4,       // script printing: the bare text, no line end
  kLogGc = 12,
  kLogUsb = 13,
  kLogAlways = 17,   // dumps that are always written
  kLogVerbose = 18,  // 18..21 are dropped by the fixed threshold
};

// The threshold for the verbosity levels 18 to 21; nothing changes it.
inline constexpr int32_t kLogVerbosityThreshold = 17;

// Sets or clears (empty path) the log file. Called once during start-up.
void setLogFilePath(const std::string& path);
const std::string& logFilePath();

// Formats the message (printf semantics, bounded to 8191 bytes) and appends
// it through the line format of its level. The result carries no meaning.
int logPrintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// How many messages have passed their level so far, written or not (with no
// log file): what tells a caller whether a step had anything to say.
uint64_t logMessageCount();

// Logs the failure of a system call by name with errno's text:
// "%s failed with error %d: %s". sourceFile and line are accepted for callers'
// convenience and not used.
void logLastError(int level, const char* name, const char* sourceFile = nullptr, int line = 0);
// Same, with an explicit error number.
void logErrorNumber(int level, const char* name, int error);

// Logs a failed call that reports a status word: "%s failed, hr=%08x.".
void logHresult(int level, const char* name, uint32_t hr, const char* sourceFile = nullptr);

// Warning procedure for the collector: its texts appear at level 12.
void gcWarningToLog(char* format, unsigned long argument);

// Logs at level 3 "%s ; %.3fms" with the time between construction and destruction.
class ScopedTimer {
public:
  explicit ScopedTimer(const char* label);
  ~ScopedTimer();
  ScopedTimer(const ScopedTimer&) = delete;
  ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
  std::string label_;
  int64_t startNanoseconds_;
};

}  // namespace quarix
