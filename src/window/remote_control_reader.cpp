/*
 * Finds the HID nodes of media remotes and turns their reports into raw key calls.
 * openRemoteControls picks the nodes by their report descriptors and hands the open files to a
 * reader, which owns them from then on. The reader's thread runs from its constructor to its
 * destructor and does not call rawKey itself: it posts a task to the window's queue.
 */
#include "window/remote_control_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "support/log.h"
#include "window/remote_keys.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

constexpr int kPollMs = 100;
constexpr size_t kMaxDescriptor = 4096, kMaxReport = 64;

// Gives an empty vector when the file cannot be opened or read; isRemoteControlDescriptor then
// answers false, having found no page or usage.
std::vector<uint8_t> readDescriptor(const std::string& path) {
  std::vector<uint8_t> bytes(kMaxDescriptor);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t count = read(fd, bytes.data(), bytes.size());
  close(fd);
  bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
  return bytes;
}

}  // namespace

RemoteControlReader::RemoteControlReader(WindowManager& window, std::vector<int> descriptors)
    : AThread("RemoteControls"), window_(window), descriptors_(std::move(descriptors)) {
  // Started last, when the members that run uses are already filled.
  start();
}

RemoteControlReader::~RemoteControlReader() {
  // The thread is stopped before the files are closed, because run polls and reads them and a
  // closed number can be reused by another open.
  stop();
  for (int fd : descriptors_) close(fd);
}

int RemoteControlReader::run() {
  std::vector<pollfd> waiting;
  for (int fd : descriptors_) waiting.push_back({fd, POLLIN, 0});
  uint8_t report[kMaxReport];
  while (!shouldStop(0)) {
    // A timeout or a failed poll returns to the stop check, so idle remotes do not hold up the end
    // of the thread.
    if (poll(waiting.data(), waiting.size(), kPollMs) <= 0) continue;
    for (pollfd& node : waiting) {
      // Waiting input is read before a hang-up is acted on. poll skips negative descriptors, and
      // -fd - 1 is negative even for 0; descriptors_ keeps the real number for closing.
      if ((node.revents & POLLIN) == 0) {
        // A remote unplugged: its node is no longer polled.
        if ((node.revents & (POLLHUP | POLLERR)) != 0) node.fd = -node.fd - 1;
        continue;
      }
      const ssize_t count = read(node.fd, report, sizeof(report));
      if (count <= 0) continue;
      if (static_cast<size_t>(count) == sizeof(report)) {
        logPrintf(kLogError, "%s", "GetRawInputData doesn't return correct size.");
      }
      const int32_t key = remoteKeyOfReport(std::span<const uint8_t>(report, static_cast<size_t>(count)));
      if (key == 0) continue;
      // The task captures the window pointer and not the reader, so it does not depend on the
      // reader still existing. The focus is asked when the task runs, not when the report arrived.
      WindowManager* window = &window_;
      window->tasks.post([window, key] { window->rawKey(key, window->hasFocus() ? 0 : 1); });
    }
  }
  return 0;
}

std::unique_ptr<RemoteControlReader> openRemoteControls(WindowManager& window, const std::string& classRoot,
                                                        const std::string& devRoot) {
  std::vector<std::string> names;
  if (DIR* folder = opendir(classRoot.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      if (std::string(entry->d_name).starts_with("hidraw")) names.emplace_back(entry->d_name);
    }
    closedir(folder);
  }
  // readdir promises no order; sorting as text makes it repeatable, with hidraw10 before hidraw2.
  std::sort(names.begin(), names.end());
  std::vector<int> descriptors;
  for (const std::string& name : names) {
    if (!isRemoteControlDescriptor(readDescriptor(classRoot + "/" + name + "/device/report_descriptor"))) continue;
    const int fd = open((devRoot + "/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) descriptors.push_back(fd);
  }
  if (descriptors.empty()) return nullptr;
  return std::make_unique<RemoteControlReader>(window, std::move(descriptors));
}

}  // namespace quarix
