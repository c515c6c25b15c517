#pragma once
// The texture player of a capture device: it finds the device by name,
// picks the capture size nearest to the one asked for, tries the pixel
// formats in a fixed order until the device takes one, and shows each
// frame as blue, green, red bytes with rows bottom-up (no flip). Frames
// arrive on the device's thread into two buffers published with an atomic
// index; `update` takes the newest into the image. A camera never ends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/video/frame_exchange.h"
#include "media/video/media_common.h"
#include "media/webcam/capture_device.h"

namespace quarix {

// The names of the capture devices, found once per process: the first call
// that finds the list empty fills it, later calls answer it as it is. Each
// character keeps its low byte, sign-extended.
const std::vector<std::u16string>& listCaptureDevices();
// Empties the list (tests that install another back end).
void forgetCaptureDevices();

// The capture size a device gives for the one asked for: the asked one
// when a range offers it exactly, else the one of the nearest width (the
// first of equals), else the asked one. `nearest` tells whether the
// second rule chose.
struct ChosenCaptureSize {
  int32_t width = 0;
  int32_t height = 0;
  bool nearest = false;
};
ChosenCaptureSize chooseCaptureSize(const std::vector<CaptureSizeRange>& ranges, int32_t width, int32_t height);

// The pixel formats tried, in order, with the names the log gives them.
struct CapturePixelFormat {
  uint32_t fourcc;
  const char* name;
};
const std::vector<CapturePixelFormat>& capturePixelFormats();

class WebcamPlayer final : public MediaCommon {
public:
  ~WebcamPlayer() override;

  int32_t stop() override { return 0; }
  int32_t update() override;
  int32_t play() override;
  int32_t pause() override;
  int32_t halt() override;
  int32_t setVolume(float) override { return 0; }

  int32_t deviceIndex() const { return deviceIndex_; }

private:
  friend WebcamPlayer* openWebcam(const std::u16string& name, int32_t width, int32_t height, bool buffered);
  WebcamPlayer(int32_t width, int32_t height, std::unique_ptr<CaptureDevice> device, int32_t position);
  void deliver(const uint8_t* rgb, int64_t bytes, double timeSeconds);

  std::unique_ptr<CaptureDevice> device_;
  FrameExchange frames_;
  int32_t deviceIndex_ = -1;
  uint32_t lastStamp_ = 0;  // the device thread's
};

// Null when no device has that name (silently) or when it cannot be set up
// (logged). Of devices of the same name, the first is opened.
WebcamPlayer* openWebcam(const std::u16string& name, int32_t width, int32_t height, bool buffered);

}  // namespace quarix
