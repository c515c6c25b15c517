/*
 * Finds a touch digitiser among the Linux hidraw devices and reads its reports on a thread of its
 * own. makeHidrawTouchSource picks the device by vendor, registerWindow opens its node and starts
 * the reader, and run decodes each report and posts the resulting touches to the window's task
 * queue. The touch handlers are thus called where that queue is drained, not on the reader thread.
 * The window pointer and the descriptor are set while the reader is stopped.
 */
#include "window/touch/hidraw_touch_manager.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/log.h"
#include "window/window_manager.h"

namespace quarix {
namespace {

// Bounds each wait for input, so an idle reader checks for a stop request about ten times a
// second.
constexpr int kPollMs = 100;
// Larger than any report of these devices; a read that fills it was cut.
constexpr size_t kMaxReport = 4096;

// The whole text must be hexadecimal digits that fit 32 bits. A "0x" prefix fails, since
// from_chars stops at the x.
bool hexField(std::string_view text, uint32_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc() && end == text.data() + text.size();
}

// A file that cannot be opened gives an empty string, which hidIdOfUevent then rejects.
std::string readSmallFile(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str().substr(0, 4096);
}

}  // namespace

// Reads bus, vendor and product from the first HID_ID line: "HID_ID=0003:00001234:0000ABCD" gives
// vendor 0x1234 and product 0xABCD. The bus must parse but is not returned. On false the outputs
// may already be partly written, so callers must not use them.
bool hidIdOfUevent(std::string_view uevent, uint32_t& vendor, uint32_t& product) {
  constexpr std::string_view kKey = "HID_ID=";
  size_t start = 0;
  while (start < uevent.size()) {
    size_t end = uevent.find('\n', start);
    if (end == std::string_view::npos) end = uevent.size();
    const std::string_view line = uevent.substr(start, end - start);
    start = end + 1;
    if (!line.starts_with(kKey)) continue;
    const std::string_view value = line.substr(kKey.size());
    // With no first colon the second search starts at 0 and fails as well, which avoids adding 1
    // to npos.
    const size_t first = value.find(':'), second = value.find(':', first == std::string_view::npos ? 0 : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return false;
    uint32_t bus = 0;
    return hexField(value.substr(0, first), bus) && hexField(value.substr(first + 1, second - first - 1), vendor) &&
           hexField(value.substr(second + 1), product);
  }
  return false;
}

std::vector<HidrawDevice> listHidrawDevices(const std::string& classRoot, const std::string& devRoot) {
  std::vector<HidrawDevice> devices;
  DIR* folder = opendir(classRoot.c_str());
  if (folder == nullptr) return devices;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (!name.starts_with("hidraw")) continue;
    HidrawDevice device;
    if (!hidIdOfUevent(readSmallFile(classRoot + "/" + name + "/device/uevent"), device.vendor, device.product)) {
      continue;
    }
    device.node = devRoot + "/" + name;
    devices.push_back(std::move(device));
  }
  closedir(folder);
  // readdir promises no order, and makeHidrawTouchSource takes the first match, so sorting makes
  // the choice repeatable. The order is by text: hidraw10 comes before hidraw2.
  std::sort(devices.begin(), devices.end(),
            [](const HidrawDevice& a, const HidrawDevice& b) { return a.node < b.node; });
  return devices;
}

HidrawTouchManager::HidrawTouchManager(uint32_t vendor, std::string node, int32_t displayWidth,
                                       int32_t displayHeight)
    : AThread("HidTouchReader"), vendor_(vendor), node_(std::move(node)), nextWindow_(displayWidth, displayHeight) {}

HidrawTouchManager::~HidrawTouchManager() {
  // Stopping comes before closing, because run polls and reads this descriptor.
  stop();
  if (fd_ >= 0) close(fd_);
}

std::string HidrawTouchManager::name() const {
  return vendor_ == kNextWindowVendor ? "_touch_nextwindow_hid" : "_touch_avago_hid";
}

// Stops a running reader first, since run copies window_ once at its start and would go on serving
// the old window. The descriptor stays open across unregistering and is reused here. A node that
// cannot be opened is logged and still returns 0, with no reader started.
int32_t HidrawTouchManager::registerWindow(WindowManager& window) {
  stop();
  window_ = &window;
  if (fd_ < 0) fd_ = open(node_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    logPrintf(kLogInfo, "Touch: cannot read %s: %s", node_.c_str(), std::strerror(errno));
    return 0;
  }
  start();
  return 0;
}

int32_t HidrawTouchManager::unregisterWindow(WindowManager& window) {
  // A window other than the registered one must not stop the reader.
  if (window_ != &window) return 0;
  stop();
  window_ = nullptr;
  return 0;
}

bool HidrawTouchManager::readReport(std::span<const uint8_t> report, std::vector<HidTouch>& touches) {
  // The decoders number the bytes from 1, the report id first.
  std::vector<uint8_t> numbered(report.size() + 1);
  if (!report.empty()) std::memcpy(numbered.data() + 1, report.data(), report.size());
  const bool read = vendor_ == kNextWindowVendor ? nextWindow_.decode(numbered, touches)
                                                  : avago_.decode(numbered, touches);
  if (!read) logPrintf(kLogInfo, "HID report of %zu bytes dropped: not a touch report.", report.size());
  return read;
}

void deliverHidTouches(WindowManager& window, const std::vector<HidTouch>& touches) {
  // Touches that arrive while the window has no renderer are dropped, not kept for later.
  if (window.renderer == nullptr) return;
  for (const HidTouch& touch : touches) {
    switch (touch.change) {
      case HidTouchChange::Down: window.onTouchDown(touch.x, touch.y, touch.width, touch.height, touch.id); break;
      case HidTouchChange::Move: window.onTouchMove(touch.x, touch.y, touch.width, touch.height, touch.id); break;
      case HidTouchChange::Up: window.onTouchUp(touch.x, touch.y, touch.width, touch.height, touch.id); break;
    }
  }
}

int HidrawTouchManager::run() {
  std::vector<uint8_t> buffer(kMaxReport);
  WindowManager* window = window_;
  while (!shouldStop(0)) {
    pollfd waiting{fd_, POLLIN, 0};
    // A timeout and a failed poll both lead back to the stop check.
    if (poll(&waiting, 1, kPollMs) <= 0) continue;
    const ssize_t received = read(fd_, buffer.data(), buffer.size());
    if (received <= 0) {
      // The device went (or the writer closed): wait rather than spin.
      if ((received == 0 || (errno != EAGAIN && errno != EINTR)) && shouldStop(kPollMs)) break;
      continue;
    }
    // A completely filled buffer is only logged; its bytes are still decoded below.
    if (static_cast<size_t>(received) == buffer.size()) {
      logPrintf(kLogError, "%s", "GetRawInputData doesn't return correct size.");
    }
    std::vector<HidTouch> touches;
    readReport(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(received)), touches);
    if (touches.empty() || window == nullptr) continue;
    // post does not wait, so reading goes on while the window thread is busy. The touches move
    // into the task, but the window is held as a plain pointer and must still exist when the task
    // runs.
    window->tasks.post([window, touches = std::move(touches)] { deliverHidTouches(*window, touches); });
  }
  return 0;
}

// Only builds the manager for the first device of the vendor, or returns null if there is none.
// The node is not opened until registerWindow.
std::unique_ptr<TouchManager> makeHidrawTouchSource(uint32_t vendor, int32_t displayWidth, int32_t displayHeight,
                                                    const std::string& classRoot, const std::string& devRoot) {
  for (const HidrawDevice& device : listHidrawDevices(classRoot, devRoot)) {
    if (device.vendor == vendor) {
      return std::make_unique<HidrawTouchManager>(vendor, device.node, displayWidth, displayHeight);
    }
  }
  return nullptr;
}

}  // namespace quarix
