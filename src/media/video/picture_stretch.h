#pragma once
// Scales a picture of four bytes a pixel (blue, green, red, unused; rows
// top-down) to another size, for a window player whose window is not the
// size of its movie. Keeps its scaler and its output between calls.

#include <cstdint>
#include <vector>

struct SwsContext;

namespace quarix {

class PictureStretch {
public:
  // The largest output side; larger sizes are refused.
  static constexpr int32_t kMaxSide = 8192;

  PictureStretch() = default;
  ~PictureStretch();
  PictureStretch(const PictureStretch&) = delete;
  PictureStretch& operator=(const PictureStretch&) = delete;

  // The scaled picture (rows of width * 4 bytes), or null when a size is
  // empty or too large or the scaler refuses.
  const uint8_t* scale(const uint8_t* pixels, int32_t width, int32_t height, int64_t rowBytes, int32_t toWidth,
                       int32_t toHeight);

private:
  SwsContext* scaler_ = nullptr;
  std::vector<uint8_t> out_;
};

}  // namespace quarix
