// Mirrors, crop, quarter turns, resize and GIF row reordering.
#include <cstdlib>
#include <cstring>

#include "images/image.h"
#include "images/pixel_loops.h"
#include "images/primitives/pixel_primitives.h"
#include "support/log.h"

namespace quarix {

namespace {

uint8_t* allocatePixels(int64_t byteCount) { return allocateImagePixels(byteCount); }

int32_t stepOf(const Image& image) { return static_cast<int32_t>(image.rowBytes()); }

}  // namespace

void Image::flipVertical() {
  if (!hasPixels(*this)) return;
  // The last argument picks the mirror: 1 swaps top and bottom, 0 swaps left and right, and 2,
  // used by rotate90, does both.
  mirror(pixels, stepOf(*this), bytesPerPixel, width, height, 1);
  markAllDirty();
}

void Image::flipHorizontal() {
  if (!hasPixels(*this)) return;
  mirror(pixels, stepOf(*this), bytesPerPixel, width, height, 0);
  markAllDirty();
}

void Image::crop(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!hasPixels(*this) || bytesPerPixel == 0) return;
  // The rectangle is clipped before the buffer is sized, so the allocation and the copy agree on w
  // and h. An empty result leaves the image as it was.
  clampRect(x, y, w, h);
  if (w <= 0 || h <= 0) return;
  uint8_t* cropped = allocatePixels(static_cast<int64_t>(w) * bytesPerPixel * h);
  if (cropped == nullptr) return;
  // The qualifier is needed because plain crop would find this member function instead of the
  // primitive.
  quarix::crop(pixels, stepOf(*this), width, height, bytesPerPixel, x, y, cropped, w * bytesPerPixel, w, h);
  // The new buffer is handed over here and must not be used or freed afterwards by this method.
  replacePixels(cropped, w, h, type);
}

// A quarter turn of 90 degrees turns the picture clockwise as shown, 270
// anticlockwise (see rotate in pixel_primitives.h for where each pixel
// lands); the new buffer is fully covered, whatever the channel count.
void Image::rotate90(int32_t angle) {
  // Maps a negative angle to 0..359: -90 gives 359 - 89 = 270, and -360 gives 359 - 359 = 0.
  // Widening to 64 bits keeps the negation valid for the smallest int32_t.
  if (angle < 0) angle = 359 - ((-(static_cast<int64_t>(angle)) - 1) % 360);
  const int32_t turn = angle % 360;
  if (turn == 0) return;
  if (!hasPixels(*this) || bytesPerPixel == 0) return;
  // A half turn keeps the dimensions, so it is done in place by mirroring both axes, with no
  // second buffer.
  if (turn == 180) {
    mirror(pixels, stepOf(*this), bytesPerPixel, width, height, 2);
    markAllDirty();
    return;
  }
  if (turn != 90 && turn != 270) {
    logPrintf(kLogWarning, "Incorrect rotation angle specified:%d", angle);
    return;
  }
  // A quarter turn swaps width and height but keeps the pixel count, so the old byte size still
  // fits.
  uint8_t* rotated = allocatePixels(byteSize);
  if (rotated == nullptr) return;
  const uint8_t white[4] = {255, 255, 255, 255};
  const int32_t newWidth = height;
  const int32_t newHeight = width;
  const int32_t newStep = newWidth * bytesPerPixel;
  setChannels(white, rotated, newStep, newWidth, newHeight, bytesPerPixel);
  // One value serves as both coordinates of the centre. A 640x480 image turned by 90 uses 320 and
  // becomes 480x640.
  const double centre = turn == 90 ? width / 2.0 : height / 2.0;
  rotate(pixels, width, height, stepOf(*this), bytesPerPixel, rotated, newWidth, newHeight, newStep, turn, centre,
         centre, kInterpolationNearest);
  replacePixels(rotated, newWidth, newHeight, type);
}

void Image::resize(int32_t newWidth, int32_t newHeight, int32_t interpolation) {
  if (!hasPixels(*this) || bytesPerPixel == 0) return;
  // Checked before any size arithmetic, so the products below are formed only from accepted
  // dimensions.
  if (!isAcceptableImageSize(newWidth, newHeight)) {
    logPrintf(kLogWarning, "Image::resize: refused size %dx%d", newWidth, newHeight);
    return;
  }
  uint8_t* resized = allocatePixels(static_cast<int64_t>(newWidth) * bytesPerPixel * newHeight);
  if (resized == nullptr) return;
  quarix::resize(pixels, width, height, stepOf(*this), bytesPerPixel, resized, newWidth, newHeight,
                 newWidth * bytesPerPixel, interpolation);
  replacePixels(resized, newWidth, newHeight, type);
}

void Image::resizeLinear(int32_t newWidth, int32_t newHeight) { resize(newWidth, newHeight, kInterpolationLinear); }

void Image::deinterlaceGif() {
  if (!hasPixels(*this)) return;
  uint8_t* ordered = allocatePixels(byteSize);
  if (ordered == nullptr) return;
  // An interlaced GIF stores rows 0, 8, 16... first, then 4, 12..., then 2, 6, 10... and last the
  // odd rows.
  constexpr int32_t kStarts[4] = {0, 4, 2, 1};
  constexpr int32_t kSteps[4] = {8, 8, 4, 2};
  const int64_t rowBytes = this->rowBytes();
  int32_t stored = 0;
  for (int pass = 0; pass < 4; ++pass) {
    // The stored index runs on across the passes. With height 10, stored rows 0 to 9 go to rows 0,
    // 8, 4, 2, 6, 1, 3, 5, 7, 9. Each target is hit once, so the reads stay within the image. A
    // second call would scramble the rows again.
    for (int32_t target = kStarts[pass]; target < height; target += kSteps[pass], ++stored) {
      std::memcpy(ordered + rowBytes * target, pixels + rowBytes * stored, static_cast<size_t>(rowBytes));
    }
  }
  replacePixels(ordered, width, height, type);
}

}  // namespace quarix
