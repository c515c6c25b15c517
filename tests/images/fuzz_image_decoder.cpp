// libFuzzer target for one image decoder, chosen at build time by
// QUARIX_FUZZ_DECODER (decodePng, decodeJpeg, decodeBmp, decodeGif or
// decodeTga). Any result is fine; crashes, leaks and sanitizer reports are not.
#include <cstddef>
#include <cstdint>

#include "images/codecs/codecs.h"
#include "images/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  delete quarix::QUARIX_FUZZ_DECODER(data, size, 0, 0);
  // A size limit exercises the scaled and fitted paths too.
  delete quarix::QUARIX_FUZZ_DECODER(data, size, 23, 17);
  return 0;
}
