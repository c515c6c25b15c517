// libFuzzer target for the APT1 reader and the packaged image resource
// around it. Any result is fine; crashes, leaks and sanitizer reports are not.
#include <cstddef>
#include <cstdint>

#include "images/apt/apt.h"
#include "images/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  float quality = 0;
  delete quarix::aptDecode(data, size, &quality);
  delete quarix::readPackagedImage(data, size, 23, 17);
  return 0;
}
