/*
 * Holds the single capture back end of the process and picks it on first use: an installed one
 * wins, then the QUARIX_CAPTURE variable, and V4L2 is the fallback.
 */
#include <cstdlib>
#include <cstring>

#include "media/webcam/capture_device.h"
#include "media/webcam/test_capture.h"

namespace quarix {
namespace {

class NullBackend final : public CaptureBackend {
public:
  std::vector<std::u16string> deviceNames() override { return {}; }
  std::unique_ptr<CaptureDevice> open(size_t, std::string& error) override {
    error = "no capture devices";
    return nullptr;
  }
};

std::unique_ptr<CaptureBackend>& installed() {
  static std::unique_ptr<CaptureBackend> backend;
  return backend;
}

}  // namespace

std::unique_ptr<CaptureBackend> makeNullCaptureBackend() { return std::make_unique<NullBackend>(); }

// The reference lasts until another back end is installed, which destroys this one, so callers
// should not keep it across an install.
CaptureBackend& captureBackend() {
  std::unique_ptr<CaptureBackend>& backend = installed();
  if (!backend) {
    const char* chosen = std::getenv("QUARIX_CAPTURE");
    if (chosen != nullptr && std::strcmp(chosen, "test") == 0) {
      backend = makeTestCaptureBackend(standardTestCaptureDevices());
    } else if (chosen != nullptr && std::strcmp(chosen, "none") == 0) {
      backend = makeNullCaptureBackend();
    } else {
      // An unset variable and an unknown value both end here.
      backend = makeV4l2CaptureBackend();
    }
  }
  return *backend;
}

void installCaptureBackend(std::unique_ptr<CaptureBackend> backend) { installed() = std::move(backend); }

}  // namespace quarix
