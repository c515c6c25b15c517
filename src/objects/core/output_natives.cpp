/*
 * Turns script strings into log output and keeps running times per label. Null strings become
 * "(null)" before they reach the log, and the variadic functions first join their parts, so each
 * call makes a single log call. Profiling works as a stack: entering pushes a clock reading,
 * leaving pops the newest one and adds the elapsed time to a table, so enters and leaves must
 * nest.
 */
#include "objects/core/output_natives.h"

#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/log.h"

namespace quarix {

namespace {

using ProfileClock = std::chrono::steady_clock;

std::vector<ProfileClock::time_point> profileStack;
std::map<std::string, ProfileRecord> profileTable;

std::string textOrNull(const ScriptString* text) { return text == nullptr ? "(null)" : toUtf8OrEmpty(text); }

// Reads exactly count arguments, each of which must be a ScriptString pointer, because a va_list
// carries neither types nor a length. The caller keeps va_start and va_end.
std::string joinedStrings(int32_t count, va_list parts) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) text += textOrNull(va_arg(parts, const ScriptString*));
  return text;
}

bool tracedByDebugger() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The prefix is ten characters long, so substr(10) leaves the number, and stoi skips the
    // whitespace before it. Zero means that no process is tracing.
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
  }
  return false;
}


}  // namespace

void sourceLine(const char* file, int32_t line) { logPrintf(kLogAlways, "%s:%d", file ? file : "(null)", line); }

void printString(const ScriptString* text) { logPrintf(kLogRaw, "%s", textOrNull(text).c_str()); }

void printList(int32_t count, ...) {
  va_list parts;
  va_start(parts, count);
  const std::string text = joinedStrings(count, parts);
  va_end(parts);
  logPrintf(kLogRaw, "%s", text.c_str());
}

void printLine(int32_t count, ...) {
  va_list parts;
  va_start(parts, count);
  const std::string text = joinedStrings(count, parts);
  va_end(parts);
  logPrintf(kLogRaw, "%s\n", text.c_str());
}

void debugString(const ScriptString* text) { logPrintf(kLogAlways, "%s", textOrNull(text).c_str()); }

void flushAll() { std::fflush(nullptr); }

void debugBreak() {
  // Without a tracer the default action of SIGTRAP would end the process.
  if (tracedByDebugger()) {
    std::raise(SIGTRAP);
    return;
  }
  logPrintf(kLogWarning, "debugbreak: no debugger is attached; going on.");
}

void profileEnter(const char*) { profileStack.push_back(ProfileClock::now()); }

void profileLeave(const char* label) {
  // Read before the table lookup, so that the lookup's cost is not measured.
  const ProfileClock::time_point now = ProfileClock::now();
  if (profileStack.empty()) {
    logPrintf(kLogWarning, "profile_leave('%s') without a matching profile_enter.", label ? label : "(null)");
    return;
  }
  const ProfileClock::time_point start = profileStack.back();
  profileStack.pop_back();
  // The label given here alone decides where the time goes. Times include nested sections: an
  // outer section from 0 s to 10 s gets 10 s, even if an inner one took 3 s of it.
  ProfileRecord& record = profileTable[label ? label : ""];
  record.seconds += std::chrono::duration<float>(now - start).count();
  record.calls += 1;
}

ProfileRecord profileRecord(const std::string& label) {
  auto entry = profileTable.find(label);
  return entry == profileTable.end() ? ProfileRecord{} : entry->second;
}

}  // namespace quarix
