#pragma once
// A capture back end of made-up devices that produce known frames, for
// tests (no camera is needed): frame n of a device is one colour of its
// list, n % its count, with the bottom-right quarter black, so that a
// turned or mirrored picture shows.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/webcam/capture_device.h"

namespace quarix {

struct TestCaptureDeviceSetup {
  std::u16string name;
  std::vector<CaptureSizeRange> ranges;
  // The formats it takes, by their four letters; the size must be one of
  // its ranges'.
  std::vector<uint32_t> accepted;
  CaptureFormat current;
  bool currentReadable = true;
  int32_t framesPerSecond = 25;
  // 0xRRGGBB.
  std::vector<uint32_t> colours = {0x80FF40, 0x2040C0, 0xE03090};
};

// What the devices were asked, for tests to read.
struct TestCaptureLog {
  std::vector<std::string> lines;
};

std::unique_ptr<CaptureBackend> makeTestCaptureBackend(std::vector<TestCaptureDeviceSetup> devices,
                                                       std::shared_ptr<TestCaptureLog> log = nullptr);
// The devices QUARIX_CAPTURE=test gives: "Test camera" (32x24 to 128x96
// in steps of 32x24, YUY2 only, 25 frames a second, 0x80FF40), "Caméra
// d'essai" (64x48 only, RGB24 and YUY2, 10 frames a second, 0xE03090) and
// a second "Test camera" (0x2040C0), which its name never reaches.
std::vector<TestCaptureDeviceSetup> standardTestCaptureDevices();

}  // namespace quarix
