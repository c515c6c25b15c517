/*
 * Resizes BGRX pictures with libswscale, keeping one scaler and one output buffer; the pointer
 * returned by scale points into that buffer and holds only until the next call.
 */
#include "media/video/picture_stretch.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace quarix {
namespace {

bool usableSide(int32_t side) { return side > 0 && side <= PictureStretch::kMaxSide; }

}  // namespace

PictureStretch::~PictureStretch() { sws_freeContext(scaler_); }

const uint8_t* PictureStretch::scale(const uint8_t* pixels, int32_t width, int32_t height, int64_t rowBytes,
                                     int32_t toWidth, int32_t toHeight) {
  // Rows may be padded but not short: a picture 640 wide needs at least 2560 bytes a row.
  if (pixels == nullptr || !usableSide(width) || !usableSide(height) || !usableSide(toWidth) ||
      !usableSide(toHeight) || rowBytes < static_cast<int64_t>(width) * 4) {
    return nullptr;
  }
  // Reuses the scaler while the sizes stay the same and otherwise frees it and makes another, so
  // the result must replace the old pointer.
  scaler_ = sws_getCachedContext(scaler_, width, height, AV_PIX_FMT_BGR0, toWidth, toHeight, AV_PIX_FMT_BGR0,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) return nullptr;
  const int64_t outRow = static_cast<int64_t>(toWidth) * 4;
  out_.resize(static_cast<size_t>(outRow * toHeight));
  const uint8_t* inPlanes[4] = {pixels, nullptr, nullptr, nullptr};
  const int inStrides[4] = {static_cast<int>(rowBytes), 0, 0, 0};
  uint8_t* outPlanes[4] = {out_.data(), nullptr, nullptr, nullptr};
  const int outStrides[4] = {static_cast<int>(outRow), 0, 0, 0};
  if (sws_scale(scaler_, inPlanes, inStrides, 0, height, outPlanes, outStrides) != toHeight) return nullptr;
  return out_.data();
}

}  // namespace quarix
