// Outside bytes into the movie decoder as a package resource or a download
// reaches it (libavformat reading from memory through its I/O): any bytes
// open or are refused, and what opens decodes, scales and seeks without a
// crash, a read past their end or a stall.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/video/movie_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::FoundMedia found;
  found.bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
  std::string error;
  std::unique_ptr<quarix::MovieDecoder> decoder = quarix::MovieDecoder::open(found, error);
  if (!decoder) return 0;
  // A small picture whatever the movie's size: the scaler is exercised,
  // the memory stays bounded.
  constexpr int32_t kSide = 16;
  std::vector<uint8_t> picture(kSide * kSide * 4);
  const quarix::PictureLayout layouts[] = {quarix::PictureLayout::kBgr24BottomUp,
                                           quarix::PictureLayout::kRgba32TopDown,
                                           quarix::PictureLayout::kBgrx32TopDown};
  int64_t timeMs = 0;
  for (int i = 0; i < 12 && decoder->next(timeMs); ++i) {
    const quarix::PictureLayout layout = layouts[i % 3];
    const int64_t rowBytes = layout == quarix::PictureLayout::kBgr24BottomUp ? kSide * 3 : kSide * 4;
    decoder->scaleInto(picture.data(), rowBytes, kSide, kSide, layout);
    if (i == 4) decoder->seek(decoder->durationMs() / 2);
  }
  return 0;
}
