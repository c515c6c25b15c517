#pragma once
// A video capture device as the webcam player uses it, and the back end
// that lists and opens such devices. The back end in use is the system's
// (V4L2), the null one (no devices) or the test one, which tests install
// or QUARIX_CAPTURE=test names.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarix {

// Capture sizes from the least to the most, both sides growing by their
// steps together.
struct CaptureSizeRange {
  int32_t minWidth = 0;
  int32_t minHeight = 0;
  int32_t maxWidth = 0;
  int32_t maxHeight = 0;
  int32_t stepWidth = 0;
  int32_t stepHeight = 0;
};

// A pixel format by its four letters (as in a file's codec tag), a size
// and the time between frames in 100-nanosecond units (0 when unknown).
struct CaptureFormat {
  uint32_t fourcc = 0;
  int32_t width = 0;
  int32_t height = 0;
  int64_t frameInterval = 0;
};

constexpr uint32_t fourccOf(const char (&letters)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(letters[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(letters[3])) << 24;
}

class CaptureDevice {
public:
  virtual ~CaptureDevice() = default;

  // The format it captures in now; false when that cannot be read.
  virtual bool currentFormat(CaptureFormat& format) = 0;
  virtual std::vector<CaptureSizeRange> sizeRanges() = 0;
  // True when the device takes the format exactly as offered; `format`
  // then holds what it will capture (its frame interval filled in).
  virtual bool setFormat(CaptureFormat& format) = 0;

  // Each frame as red, green, blue bytes, rows top-down, at the format's
  // size, with its time in seconds; called on a thread of the device's own
  // between start and stop (or pause).
  using Deliver = std::function<void(const uint8_t* rgb, int64_t bytes, double timeSeconds)>;
  virtual bool start(const Deliver& deliver, std::string& error) = 0;
  // Stops delivering, the device kept; start goes on.
  virtual bool pause(std::string& error) = 0;
  // Stops for good; no delivery runs once this returns.
  virtual void stop() = 0;
};

class CaptureBackend {
public:
  virtual ~CaptureBackend() = default;
  // The names of the devices, in the system's order.
  virtual std::vector<std::u16string> deviceNames() = 0;
  // The device at that place of the list; null with the reason in `error`.
  virtual std::unique_ptr<CaptureDevice> open(size_t position, std::string& error) = 0;
};

// The back end in use, chosen on first use.
CaptureBackend& captureBackend();
// Puts a back end in place (tests); null goes back to choosing.
void installCaptureBackend(std::unique_ptr<CaptureBackend> backend);

std::unique_ptr<CaptureBackend> makeNullCaptureBackend();
std::unique_ptr<CaptureBackend> makeV4l2CaptureBackend();

}  // namespace quarix
