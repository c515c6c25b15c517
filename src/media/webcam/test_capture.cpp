/*
 * Plays the part of a capture back end with devices described by plain setup data. The back end
 * copies a setup into a device when it is opened; the device checks formats against it and, once
 * started, paints and delivers frames from a thread of its own. One mutex guards the running and
 * ending flags and is also held during a delivery, so pause and stop wait for a frame in progress.
 * A format is to be chosen before start, since the thread paints at the size of format_.
 */
#include "media/webcam/test_capture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/text_encoding.h"

namespace quarix {
namespace {

// Walks each range the way chooseCaptureSize does, both sides growing by one step at a time. 32x24
// to 128x96 in steps of 32x24 gives 32x24, 64x48, 96x72 and 128x96, so 128x48 is refused although
// each side occurs. A step below 1 would never reach the end, hence the skip.
bool sizeInRanges(const std::vector<CaptureSizeRange>& ranges, int32_t width, int32_t height) {
  for (const CaptureSizeRange& range : ranges) {
    if (range.stepWidth < 1 || range.stepHeight < 1) continue;
    for (int64_t k = 0;; ++k) {
      const int64_t w = range.minWidth + k * range.stepWidth;
      const int64_t h = range.minHeight + k * range.stepHeight;
      if (w > range.maxWidth) break;
      if (w == width && h == height) return true;
    }
  }
  return false;
}

class TestDevice final : public CaptureDevice {
public:
  TestDevice(TestCaptureDeviceSetup setup, std::shared_ptr<TestCaptureLog> log)
      : setup_(std::move(setup)), log_(std::move(log)), format_(setup_.current) {
    note("open");
  }
  ~TestDevice() override {
    stop();
    note("close");
  }

  bool currentFormat(CaptureFormat& format) override {
    format = format_;
    return setup_.currentReadable;
  }
  std::vector<CaptureSizeRange> sizeRanges() override { return setup_.ranges; }
  bool setFormat(CaptureFormat& format) override {
    const bool known = std::find(setup_.accepted.begin(), setup_.accepted.end(), format.fourcc) != setup_.accepted.end();
    if (!known || !sizeInRanges(setup_.ranges, format.width, format.height)) return false;
    // The interval counts units of 100 nanoseconds: 25 frames a second give 10,000,000 / 25 =
    // 400,000. A rate of 0 gives 0, which the player reads as unknown.
    format.frameInterval = setup_.framesPerSecond > 0 ? 10'000'000 / setup_.framesPerSecond : 0;
    format_ = format;
    return true;
  }

  bool start(const Deliver& deliver, std::string&) override {
    std::lock_guard<std::mutex> hold(lock_);
    deliver_ = deliver;
    running_ = true;
    // A start after a pause finds the thread still waiting and only wakes it, so the frame count
    // and the times go on from where they were.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_all();
    return true;
  }
  bool pause(std::string&) override {
    std::lock_guard<std::mutex> hold(lock_);
    // The thread is kept and falls asleep at its next look at the flag. Taking the lock first
    // means no delivery is under way when this returns.
    running_ = false;
    return true;
  }
  void stop() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Without a thread there is nothing to end: the destructor's call after an earlier stop logs
      // no second "stop".
      if (!thread_.joinable()) return;
      ending_ = true;
      wake_.notify_all();
    }
    // Joined outside the lock, because run has to take it again to leave its wait and see ending_;
    // holding it here would block both for good.
    thread_.join();
    note("stop");
  }

private:
  void note(const char* what) {
    if (log_) log_->lines.push_back(std::string(what) + " " + wideStringToUtf8(setup_.name));
  }

  void paint(std::vector<uint8_t>& rgb, uint32_t colour) const {
    const int32_t width = format_.width, height = format_.height;
    rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        // Left at the zeros of assign. In a 128x96 frame that is x from 64 and y from 48.
        if (x >= width / 2 && y >= height / 2) continue;
        uint8_t* at = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        at[0] = static_cast<uint8_t>(colour >> 16);
        at[1] = static_cast<uint8_t>(colour >> 8);
        at[2] = static_cast<uint8_t>(colour);
      }
    }
  }

  void run() {
    // 25 frames a second give 40,000 microseconds; max keeps a rate of 0 from dividing by zero.
    const auto interval = std::chrono::microseconds(1'000'000 / std::max(1, setup_.framesPerSecond));
    std::vector<uint8_t> rgb;
    uint64_t frame = 0;
    std::unique_lock<std::mutex> hold(lock_);
    while (!ending_) {
      if (!running_) {
        // The wait gives up the lock, which lets start, pause and stop in; the loop then tests
        // both flags anew, so a spurious wake does no harm.
        wake_.wait(hold);
        continue;
      }
      const uint32_t colour = setup_.colours.empty() ? 0 : setup_.colours[frame % setup_.colours.size()];
      paint(rgb, colour);
      // Delivered under the lock, so that no delivery runs after stop.
      deliver_(rgb.data(), static_cast<int64_t>(rgb.size()),
               static_cast<double>(frame) / std::max(1, setup_.framesPerSecond));
      ++frame;
      wake_.wait_for(hold, interval);
    }
  }

  const TestCaptureDeviceSetup setup_;
  std::shared_ptr<TestCaptureLog> log_;
  CaptureFormat format_;
  std::mutex lock_;
  std::condition_variable wake_;
  Deliver deliver_;
  bool running_ = false;
  bool ending_ = false;
  std::thread thread_;
};

class TestBackend final : public CaptureBackend {
public:
  TestBackend(std::vector<TestCaptureDeviceSetup> devices, std::shared_ptr<TestCaptureLog> log)
      : devices_(std::move(devices)), log_(std::move(log)) {}

  std::vector<std::u16string> deviceNames() override {
    std::vector<std::u16string> names;
    for (const TestCaptureDeviceSetup& device : devices_) names.push_back(device.name);
    return names;
  }
  std::unique_ptr<CaptureDevice> open(size_t position, std::string& error) override {
    // Positions are places in devices_, the same order deviceNames lists them in.
    if (position >= devices_.size()) {
      error = "no such device";
      return nullptr;
    }
    return std::make_unique<TestDevice>(devices_[position], log_);
  }

private:
  std::vector<TestCaptureDeviceSetup> devices_;
  std::shared_ptr<TestCaptureLog> log_;
};

}  // namespace

std::unique_ptr<CaptureBackend> makeTestCaptureBackend(std::vector<TestCaptureDeviceSetup> devices,
                                                       std::shared_ptr<TestCaptureLog> log) {
  return std::make_unique<TestBackend>(std::move(devices), std::move(log));
}

std::vector<TestCaptureDeviceSetup> standardTestCaptureDevices() {
  TestCaptureDeviceSetup first;
  first.name = u"Test camera";
  first.ranges = {{32, 24, 128, 96, 32, 24}};
  first.accepted = {fourccOf("YUY2")};
  first.current = {fourccOf("YUY2"), 128, 96, 400'000};
  first.colours = {0x80FF40};
  TestCaptureDeviceSetup second;
  second.name = u"Cam\u00e9ra d'essai";
  second.ranges = {{64, 48, 64, 48, 1, 1}};
  second.accepted = {fourccOf("RGB3"), fourccOf("YUY2")};
  second.current = {fourccOf("YUY2"), 64, 48, 1'000'000};
  second.framesPerSecond = 10;
  second.colours = {0xE03090};
  // The copy keeps the first one's name, so the list has three entries but a search by name ends
  // at place 0.
  TestCaptureDeviceSetup third = first;
  third.colours = {0x2040C0};
  return {first, second, third};
}

}  // namespace quarix
