#pragma once
// Writes a movie frame by frame: each frame (four bytes a pixel, red,
// green, blue, alpha, rows top-down, at the writer's size) is encoded as
// MPEG-4 video into a QuickTime container at the path, lasting 600 /
// framesPerSecond units of 1/600 s. The movie is complete once
// finishWriting has run; a writer destroyed before that finishes it, so
// what was added is not lost. Window thread.

#include <cstdint>
#include <memory>
#include <string>

#include "media/video/media_common.h"

namespace quarix {

class MovieWriter final : public MediaCommon {
public:
  // Null with the reason logged: a size of 0 or above the largest side, a
  // rate outside 1 .. 600, a file that cannot be made.
  static MovieWriter* create(const std::string& path, int32_t width, int32_t height, int32_t framesPerSecond);
  ~MovieWriter() override;

  int32_t addFrame(const Image& frame) override;
  int32_t finishWriting() override;
  bool needsFlip() const override { return true; }

private:
  struct Encoder;
  MovieWriter(int32_t width, int32_t height, std::unique_ptr<Encoder> encoder);

  std::unique_ptr<Encoder> encoder_;
};

}  // namespace quarix
