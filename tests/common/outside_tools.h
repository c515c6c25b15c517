#pragma once
// Outside tools the tests compare against (csvmidi, sqlite3, xmllint ...).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quarix::test {

// An outside tool: missing fails in CI and skips elsewhere.
inline bool toolAvailable(const std::string& name) {
  const std::string command = "command -v " + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

#define QUARIX_REQUIRE_TOOL(name)                                                    \
  do {                                                                               \
    if (!quarix::test::toolAvailable(name)) {                                        \
      if (std::getenv("CI") != nullptr) FAIL() << "tool " << (name) << " missing";  \
      GTEST_SKIP() << "tool " << (name) << " missing (bash scripts/setup.sh)";       \
    }                                                                                \
  } while (0)

// Runs a shell command (arguments are our own fixture paths) and returns
// its standard output; the exit status goes to status.
inline std::string runCommand(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int result = pclose(pipe);
  if (status != nullptr) *status = result;
  return output;
}

}  // namespace quarix::test
