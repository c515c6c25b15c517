#pragma once
// Starts tests/net/loopback_server.py on 127.0.0.1 for one test and stops
// it afterwards. Without python3 the test fails under CI and skips locally.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace quarix::test {

class LoopbackServer {
public:
  // script: a server under tests/net/ that prints "PORT <n>" first.
  explicit LoopbackServer(const std::string& folder, const char* script = "loopback_server.py") {
    // The requests of these tests go to the loopback server, never a proxy.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
      ::unsetenv(name);
    int output[2];
    if (::pipe(output) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::string path = std::string(QUARIX_TEST_SOURCE_DIR) + "/net/" + script;
    std::string python = "python3";
    char* arguments[] = {python.data(), path.data(), const_cast<char*>(folder.c_str()), nullptr};
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, arguments, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::FILE* reader = ::fdopen(output[0], "r");
    char line[64] = {};
    if (pid_ > 0 && reader != nullptr && std::fgets(line, sizeof line, reader) != nullptr) {
      std::sscanf(line, "PORT %d", &port_);
    }
    if (reader != nullptr) std::fclose(reader);
  }
  ~LoopbackServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Fails under CI, skips locally, when the server could not start.
#define QUARIX_REQUIRE_SERVER(server)                                                        \
  do {                                                                                       \
    if (!(server).running()) {                                                               \
      if (std::getenv("CI") != nullptr) FAIL() << "python3 could not start the test server"; \
      GTEST_SKIP() << "python3 could not start the test server";                            \
    }                                                                                        \
  } while (0)

}  // namespace quarix::test
