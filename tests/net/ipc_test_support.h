#pragma once
// A runtime folder of the test's own (parallel runs would otherwise meet in
// the user's one), the unix transport, and a wait for what another thread
// delivers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../common/temp_dir.h"
#include "net/ipc/ipc.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix::test {

class IpcFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setLogFilePath(logs.file("log.txt"));
    installUnixIpcTransport();
  }
  void TearDown() override {
    services().install<IpcTransportSource>(nullptr);
    setLogFilePath("");
  }
  std::string log() { return readFile(logs.file("log.txt")); }
  std::string channelFolder() { return runtime.path() + "/quarix"; }

  TempDir runtime;
  TempDir logs;
};

inline bool waitFor(const std::function<bool()>& done, int milliseconds = 3000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct Inbox : Ipc::IpcListener, Ipc::IpcOutOfBandListener {
  std::mutex lock;
  std::vector<std::string> inBand;
  std::vector<std::string> outOfBand;
  void onMessage(const std::string& text) override {
    std::lock_guard<std::mutex> guard(lock);
    inBand.push_back(text);
  }
  void onOutOfBandMessage(const std::string& text) override {
    std::lock_guard<std::mutex> guard(lock);
    outOfBand.push_back(text);
  }
  size_t inBandCount() {
    std::lock_guard<std::mutex> guard(lock);
    return inBand.size();
  }
  size_t outOfBandCount() {
    std::lock_guard<std::mutex> guard(lock);
    return outOfBand.size();
  }
};

}  // namespace quarix::test
