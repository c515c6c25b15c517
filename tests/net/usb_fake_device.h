#pragma once
// A raw HID device for tests: a fake sysfs tree holding its uevent and
// report descriptor, and a SOCK_SEQPACKET pair standing for the node, so
// each write is one report and each read takes one whole report.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "net/usb/hidraw_devices.h"

namespace quarix::test {

inline std::vector<uint8_t> recordedDescriptor(const std::string& name) {
  std::ifstream in(std::string(QUARIX_TEST_SOURCE_DIR) + "/net/usb_descriptors/" + name + ".bin", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FakeHidraw {
public:
  FakeHidraw() {
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) == 0) {
      device_ = pair[0];
      host_ = pair[1];
    }
    net::HidrawSeam seam;
    seam.sysfsRoot = sysfs_.path();
    seam.open = [this](const std::string& node, int flags) {
      opened_.push_back(node);
      const int fd = ::fcntl(host_, F_DUPFD_CLOEXEC, 0);
      // The read handle is polled: it must not block.
      if (fd >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, O_NONBLOCK);
      return fd;
    };
    net::setHidrawSeam(seam);
  }
  ~FakeHidraw() {
    net::setHidrawSeam(net::HidrawSeam{});
    if (device_ >= 0) ::close(device_);
    if (host_ >= 0) ::close(host_);
  }
  FakeHidraw(const FakeHidraw&) = delete;
  FakeHidraw& operator=(const FakeHidraw&) = delete;

  // One device entry of the fake sysfs.
  void add(const std::string& name, const std::string& uevent, const std::vector<uint8_t>& descriptor) {
    const std::string folder = sysfs_.path() + "/class/hidraw/" + name + "/device";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/uevent") << uevent;
    std::ofstream out(folder + "/report_descriptor", std::ios::binary);
    out.write(reinterpret_cast<const char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));
  }

  // What the host wrote last (one report), or empty when nothing waits.
  std::vector<uint8_t> received() {
    std::vector<uint8_t> report(512);
    const ssize_t got = ::recv(device_, report.data(), report.size(), MSG_DONTWAIT);
    report.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return report;
  }
  // Waits up to the time given for the host to write; true when a report waits.
  bool waitForReport(int milliseconds) {
    pollfd wait{device_, POLLIN, 0};
    return ::poll(&wait, 1, milliseconds) == 1;
  }
  void answer(const std::vector<uint8_t>& report) {
    [[maybe_unused]] const ssize_t sent = ::send(device_, report.data(), report.size(), 0);
  }
  const std::vector<std::string>& opened() const { return opened_; }

private:
  TempDir sysfs_;
  int device_ = -1;
  int host_ = -1;
  std::vector<std::string> opened_;
};

}  // namespace quarix::test
