/*
 * Turns a capture device into a media player whose picture the window thread can pull. Opening
 * finds the device by its listed name, settles size and pixel format with it and replaces the base
 * class's pixel buffer with a frame exchange. While playing, the device's thread calls deliver,
 * which turns the RGB rows over into the exchange's back frame and publishes it; update takes the
 * newest frame over into the player's fields. Halting stops the device first, so that no delivery
 * outlives the player.
 */
#include "media/webcam/webcam_player.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "support/clock.h"
#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

std::vector<std::u16string>& deviceList() {
  static std::vector<std::u16string> names;
  return names;
}

// A device name as the list keeps it: at most 254 characters, each its low
// byte sign-extended to 16 bits.
std::u16string listedName(const std::u16string& name) {
  std::u16string kept;
  for (size_t i = 0; i < name.size() && i < 254; ++i) {
    // A plain letter stays as it is, but 0x00E9 becomes 0xFFE9. openWebcam compares against these
    // forms, so a name to open has to come from the list.
    kept.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(name[i] & 0xFF))));
  }
  return kept;
}

int32_t ratePerSecond(int64_t frameInterval) {
  // Whole frames only: 333,333 gives 30 and 400,000 gives 25. An interval of 0 or less is unknown
  // and gives 0.
  return frameInterval > 0 ? static_cast<int32_t>(10'000'000 / frameInterval) : 0;
}

}  // namespace

const std::vector<std::u16string>& listCaptureDevices() {
  std::vector<std::u16string>& names = deviceList();
  // Devices are looked for only while the list is empty: a list once filled stays until
  // forgetCaptureDevices, while a search that found nothing is repeated on the next call.
  if (!names.empty()) return names;
  logPrintf(kLogInfo, "Looking For Capture Devices.");
  int count = 0;
  for (const std::u16string& name : captureBackend().deviceNames()) {
    ++count;
    names.push_back(listedName(name));
    logPrintf(kLogInfo, "%i) %s.", count, wideStringToUtf8(names.back()).c_str());
  }
  logPrintf(kLogInfo, "%i Device(s) found.", count);
  return names;
}

void forgetCaptureDevices() { deviceList().clear(); }

// An exact match ends the search at once. Otherwise the nearest width wins and the height just
// follows: 100x80 against 32x24 to 128x96 in steps of 32x24 gives 96x72, 4 away. A tie keeps the
// earlier size, so a width of 80 gives 64x48 rather than 96x72.
ChosenCaptureSize chooseCaptureSize(const std::vector<CaptureSizeRange>& ranges, int32_t width, int32_t height) {
  ChosenCaptureSize best{0, 0, false};
  int64_t bestWidth = INT32_MAX;
  bool found = false;
  for (const CaptureSizeRange& range : ranges) {
    // With a step below 1 the width might never pass the maximum, and the loop below would not
    // end.
    if (range.stepWidth < 1 || range.stepHeight < 1) continue;
    // Both sides advance together, along one diagonal of the range.
    for (int64_t k = 0;; ++k) {
      const int64_t w = range.minWidth + k * range.stepWidth;
      const int64_t h = range.minHeight + k * range.stepHeight;
      if (w > range.maxWidth) break;
      if (w == width && h == height) return {width, height, false};
      if (std::llabs(width - w) < std::llabs(width - bestWidth)) {
        bestWidth = w;
        best = {static_cast<int32_t>(w), static_cast<int32_t>(h), true};
        found = true;
      }
    }
  }
  // Without a usable range the wanted size is passed on unchanged, and the device's setFormat has
  // the last word.
  return found ? best : ChosenCaptureSize{width, height, false};
}

// The order is the order of preference: openWebcam offers these one after another and stays with
// the first the device takes. RGB24 leads, being the one it logs as needing no conversion.
const std::vector<CapturePixelFormat>& capturePixelFormats() {
  static const std::vector<CapturePixelFormat> formats = {
      {fourccOf("RGB3"), "RGB24"}, {fourccOf("RGB4"), "RGB32"}, {fourccOf("RGBO"), "RGB555"},
      {fourccOf("RGBP"), "RGB565"}, {fourccOf("YUY2"), "YUY2"},  {fourccOf("YVYU"), "YVYU"},
      {fourccOf("YUYV"), "YUYV"},   {fourccOf("IYUV"), "IYUV"},  {fourccOf("UYVY"), "UYVY"},
      {fourccOf("YV12"), "YV12"},   {fourccOf("YVU9"), "YVU9"},  {fourccOf("Y411"), "Y411"},
      {fourccOf("Y41P"), "Y41P"},   {fourccOf("Y211"), "Y211"},  {fourccOf("AYUV"), "AYUV"},
      {fourccOf("Y800"), "Y800"},   {0x38590000u, "Y8"},         {fourccOf("GREY"), "GREY"},
  };
  return formats;
}

WebcamPlayer* openWebcam(const std::u16string& name, int32_t width, int32_t height, bool buffered) {
  const std::vector<std::u16string>& names = listCaptureDevices();
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return nullptr;
  // The place in the list is also the back end's position, so the list must keep the order of
  // deviceNames, with no entry left out. Of two equal names the first is found.
  const auto position = static_cast<int32_t>(found - names.begin());
  logPrintf(kLogInfo, "Setting up device %i.", position);
  std::string error;
  std::unique_ptr<CaptureDevice> device = captureBackend().open(static_cast<size_t>(position), error);
  if (!device) {
    logPrintf(kLogWarning, "Unable to find specified video device.");
    return nullptr;
  }
  int32_t imageWidth = 0, imageHeight = 0, framesPerSecond = 0;
  CaptureFormat current;
  if (!device->currentFormat(current)) {
    logPrintf(kLogWarning, "Unable to set video size.");
  } else {
    logPrintf(kLogInfo, "Default Format is set to %dx%d.", current.width, current.height);
    // Kept apart because current is read anew after the formats have been refused.
    const CaptureFormat defaults = current;
    const ChosenCaptureSize chosen = chooseCaptureSize(device->sizeRanges(), width, height);
    if (chosen.nearest) {
      logPrintf(kLogInfo, "%dx%d not supported, closest supported size is %dx%d.", width, height, chosen.width,
                chosen.height);
    }
    bool accepted = false;
    for (const CapturePixelFormat& pixelFormat : capturePixelFormats()) {
      CaptureFormat offer{pixelFormat.fourcc, chosen.width, chosen.height, current.frameInterval};
      if (!device->setFormat(offer)) continue;
      logPrintf(kLogInfo, "Setting capture size to %dx%d.", chosen.width, chosen.height);
      imageWidth = offer.width;
      imageHeight = offer.height;
      if (pixelFormat.fourcc == fourccOf("RGB3")) {
        logPrintf(kLogInfo, "Media Type is RGB24 no conversion needed.");
      } else {
        logPrintf(kLogInfo, "Media Type is %s converted to RGB24.", pixelFormat.name);
      }
      framesPerSecond = ratePerSecond(offer.frameInterval);
      logPrintf(kLogInfo, "fps = %u.", static_cast<unsigned>(framesPerSecond));
      accepted = true;
      break;
    }
    if (!accepted) {
      // Nothing was taken, so the device is asked to go back to its default. The size used is then
      // read from the device itself, whether or not it agreed.
      CaptureFormat restore = defaults;
      device->setFormat(restore);
      device->currentFormat(current);
      logPrintf(kLogInfo, "Capture Device doesn't support %dx%d.  Reverting to %dx%d.", chosen.width, chosen.height,
                current.width, current.height);
      imageWidth = current.width;
      imageHeight = current.height;
      framesPerSecond = ratePerSecond(current.frameInterval);
    }
  }
  // A size no picture can have is no picture.
  if (imageWidth <= 0 || imageHeight <= 0 || imageWidth > 8192 || imageHeight > 8192) imageWidth = imageHeight = 0;
  logPrintf(kLogInfo, "Device %i is ready.", position);
  auto* player = new WebcamPlayer(imageWidth, imageHeight, std::move(device), position);
  const int64_t bytes = player->byteSize;
  // The base class's own buffer is given up, since from now on pixels only borrows from frames_.
  // ownsPixels has to be cleared with it, or the borrowed memory would count as the player's own.
  if (player->ownsPixels) std::free(player->pixels);
  player->pixels = nullptr;
  player->ownsPixels = false;
  player->byteSize = 0;
  if (bytes > 0 && !player->frames_.allocate(bytes, buffered)) {
    logPrintf(kLogWarning, "webcam: no memory for %dx%d frames", imageWidth, imageHeight);
    delete player;
    return nullptr;
  }
  // A buffered player shows the held frame from the start; an unbuffered one has no pixels until
  // update takes its first frame.
  if (buffered && bytes > 0) {
    player->pixels = player->frames_.held().pixels;
    player->byteSize = bytes;
  }
  player->framesPerSecond = framesPerSecond;
  return player;
}

WebcamPlayer::WebcamPlayer(int32_t width, int32_t height, std::unique_ptr<CaptureDevice> device, int32_t position)
    : MediaCommon(kImageBgr, width, height), device_(std::move(device)), deviceIndex_(position) {
  hasVideo = true;
}

// The device's thread calls deliver on this object, so it has to end before frames_ is destroyed.
WebcamPlayer::~WebcamPlayer() { halt(); }

int32_t WebcamPlayer::update() {
  const FrameExchange::Frame frame = frames_.take();
  // Without a fresh frame the fields stay as they are, and the last picture and its stamp remain
  // valid.
  if (frame.fresh) {
    pixels = frame.pixels;
    byteSize = frames_.bytes();
    frameStamp = frame.stamp;
    sampleTimeMs = frame.timeMs;
  }
  return 0;
}

int32_t WebcamPlayer::play() {
  state = kMediaPlaying;
  // After halt there is no device left: the state still changes, but the call answers -1.
  if (!device_) return -1;
  std::string error;
  // The callback holds a bare this, which is sound only because halt stops the device before the
  // player goes.
  if (!device_->start([this](const uint8_t* rgb, int64_t bytes, double time) { deliver(rgb, bytes, time); }, error)) {
    logPrintf(kLogWarning, "Run failed: %s.", error.c_str());
    return -1;
  }
  return 0;
}

int32_t WebcamPlayer::pause() {
  state = kMediaPaused;
  if (!device_) return -1;
  std::string error;
  if (!device_->pause(error)) {
    logPrintf(kLogInfo, "Pause failed: %s.", error.c_str());
    return -1;
  }
  return 0;
}

int32_t WebcamPlayer::halt() {
  // Makes a second call harmless, as when the owner halts the player and the destructor does so
  // again.
  if (!device_) return 0;
  logPrintf(kLogInfo, "Freeing Grabber Callback.");
  // No delivery runs once the device has stopped.
  device_->stop();
  device_.reset();
  return 0;
}

void WebcamPlayer::deliver(const uint8_t* rgb, int64_t bytes, double timeSeconds) {
  // Runs on the device's thread. Bytes beyond the expected size are ignored.
  if (bytes < frames_.bytes()) return;  // a frame cut short
  uint8_t* back = frames_.back();
  if (back == nullptr) return;  // the window thread has not taken the last one
  const int64_t rowBytes = static_cast<int64_t>(width) * 3;
  // Red, green, blue top-down into blue, green, red bottom-up.
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = rgb + rowBytes * y;
    // In a picture 96 rows high, row 0 goes to row 95 and row 95 to row 0.
    uint8_t* to = back + rowBytes * (height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  // Stamps rise strictly even if the clock stands still or goes back: two frames at millisecond
  // 1000 get 1001 and 1002, so a reader that compares stamps can tell them apart.
  lastStamp_ = std::max(currentMilliseconds() + 1, lastStamp_ + 1);
  // Clamped while still a double, because converting a value outside the int32_t range is
  // undefined.
  const double milliseconds = std::clamp(timeSeconds * 1000.0, 0.0, static_cast<double>(INT32_MAX));
  frames_.publish(lastStamp_, static_cast<int32_t>(milliseconds), elapsedMilliseconds());
}

}  // namespace quarix
