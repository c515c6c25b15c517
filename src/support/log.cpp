#include "support/log.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

namespace quarix {
namespace {

constexpr size_t kMessageBufferSize = 8192;

// The log path, read by every thread that logs while the window thread may
// set it. A set path is never changed or freed (a thread may still be
// writing to it): setting one publishes a new string, and the old ones stay
// reachable until the process ends. Readers take no lock, so a signal
// handler may log too.
const std::string kNoLogPath;
std::atomic<const std::string*> currentLogPath{&kNoLogPath};
std::mutex retiredLogPathsLock;
std::vector<std::unique_ptr<const std::string>>& retiredLogPaths() {
  static auto* retired = new std::vector<std::unique_ptr<const std::string>>();
  return *retired;
}

// The line format of each level: prefix and whether a line end follows.
struct LineFormat {
  const char* prefix;
  bool newline;
};

LineFormat lineFormatFor(int level) {
  switch (static_cast<uint32_t>(level)) {
    case 0: return {"fatal: ", true};
    case 1: return {"error: ", true};
    case 2: return {"warning: ", true};
    case 3: return {"info: ", true};
    case 4: return {"", false};
    case 12: return {"gc: ", true};
    case 13: return {"usb: ", true};
    default: return {"", true};
  }
}

// The personal channels 14..16 are written only for the user named in
// QUARIX_LOG_CHANNEL_<level>, or when the user name cannot be read.
// With no name configured a channel stays silent.
bool personalChannelOpen(int level) {
  char variable[32];
  std::snprintf(variable, sizeof variable, "QUARIX_LOG_CHANNEL_%d", level);
  const char* configured = std::getenv(variable);
  if (configured == nullptr || *configured == '\0') return false;
  struct passwd entry{};
  struct passwd* found = nullptr;
  char buffer[1024];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return true;
  return strcasecmp(found->pw_name, configured) == 0;
}

bool levelPasses(int level) {
  if (level >= 14 && level <= 16) return personalChannelOpen(level);
  if (level >= 18 && level <= 21) return kLogVerbosityThreshold >= level;
  return true;
}

// One write per message on a descriptor opened for appending, so lines
// from several threads never interleave.
void appendToLogFile(const std::string& path, const char* text, size_t length) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Said once: every later line would fail the same way.
    static bool told = false;
    if (!told) {
      told = true;
      std::fprintf(stderr, "cannot write the log file '%s': %s\n", path.c_str(), std::strerror(errno));
    }
    return;
  }
  ssize_t written = ::write(fd, text, length);
  (void)written;  // a lost message is not reported
  ::close(fd);
}

int64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

void setLogFilePath(const std::string& path) {
  auto published = std::make_unique<const std::string>(path);
  std::lock_guard<std::mutex> hold(retiredLogPathsLock);
  currentLogPath.store(published.get(), std::memory_order_release);
  retiredLogPaths().push_back(std::move(published));
}
const std::string& logFilePath() { return *currentLogPath.load(std::memory_order_acquire); }

namespace {
std::atomic<uint64_t> messageCount{0};
}  // namespace

uint64_t logMessageCount() { return messageCount.load(std::memory_order_relaxed); }

int logPrintf(int level, const char* format, ...) {
  if (!levelPasses(level)) return 0;
  messageCount.fetch_add(1, std::memory_order_relaxed);
  const std::string& path = logFilePath();
  if (path.empty()) return 0;

  const LineFormat line = lineFormatFor(level);
  const size_t prefixLength = std::strlen(line.prefix);
  char buffer[kMessageBufferSize + 16];
  std::memcpy(buffer, line.prefix, prefixLength);

  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int formatted = std::vsnprintf(buffer + prefixLength, kMessageBufferSize, format, arguments);
  va_end(arguments);
  if (formatted < 0) {
    va_end(again);
    return 0;
  }

  // Most messages fit the stack buffer. A longer one (a script printing a
  // long text) is formatted again at its full size, so no text and no line
  // end is ever cut off.
  const size_t textLength = static_cast<size_t>(formatted);
  char* text = buffer;
  std::string large;
  if (textLength >= kMessageBufferSize) {
    large.resize(prefixLength + textLength + 2);
    std::memcpy(large.data(), line.prefix, prefixLength);
    std::vsnprintf(large.data() + prefixLength, textLength + 1, format, again);
    text = large.data();
  }
  va_end(again);

  size_t length = prefixLength + textLength;
  if (line.newline) text[length++] = '\n';
  appendToLogFile(path, text, length);
  return static_cast<int>(length);
}

void logErrorNumber(int level, const char* name, int error) {
  char text[256];
  const char* message = strerror_r(error, text, sizeof text);
  logPrintf(level, "%s failed with error %d: %s", name, error, message ? message : "");
}

void logLastError(int level, const char* name, const char*, int) { logErrorNumber(level, name, errno); }

void logHresult(int level, const char* name, uint32_t hr, const char*) {
  logPrintf(level, "%s failed, hr=%08x.", name, hr);
}

void gcWarningToLog(char* format, unsigned long argument) {
  char text[512];
  std::snprintf(text, sizeof text, format, argument);
  logPrintf(kLogGc, "%s", text);
}

ScopedTimer::ScopedTimer(const char* label) : label_(label ? label : ""), startNanoseconds_(monotonicNanoseconds()) {}

ScopedTimer::~ScopedTimer() {
  double milliseconds = static_cast<double>(monotonicNanoseconds() - startNanoseconds_) / 1e6;
  logPrintf(kLogInfo, "%s ; %.3fms", label_.c_str(), milliseconds);
}

}  // namespace quarix
