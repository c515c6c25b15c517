/*
 * Converts an image buffer's output into a device-independent bitmap by reordering the colour
 * bytes and padding the rows.
 */
#include "pictures/image_buffer_bitmap.h"

#include "images/image.h"

namespace quarix {

std::optional<DeviceBitmap> imageToBitmap(const Image& image) {
  const int32_t channels = image.bytesPerPixel;
  if ((channels != 3 && channels != 4) || image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
    return std::nullopt;
  }
  DeviceBitmap bitmap;
  bitmap.width = image.width;
  bitmap.height = image.height;
  bitmap.bitsPerPixel = channels * 8;
  // Rounds up to a multiple of four: 5 pixels of 3 bytes are 15 bytes, stored as 16.
  bitmap.rowBytes = (image.width * channels + 3) / 4 * 4;
  // Filling with zeros also settles the padding bytes, which the loop does not write.
  bitmap.bits.assign(static_cast<size_t>(bitmap.rowBytes) * static_cast<size_t>(image.height), 0);
  // Both keep their rows bottom first.
  for (int32_t row = 0; row < image.height; ++row) {
    const uint8_t* source = image.row(row);
    uint8_t* target = bitmap.bits.data() + static_cast<size_t>(row) * static_cast<size_t>(bitmap.rowBytes);
    for (int32_t column = 0; column < image.width; ++column, source += channels, target += channels) {
      // Swaps the first and third bytes, since the bitmap wants blue first.
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
      // The source's own fourth byte is dropped, so transparency does not carry over.
      if (channels == 4) target[3] = 255;
    }
  }
  return bitmap;
}

std::optional<DeviceBitmap> imageBufferToBitmap(const ImageBufferRecord* buffer) {
  if (buffer == nullptr || buffer->imageOut == nullptr) return std::nullopt;
  return imageToBitmap(*buffer->imageOut);
}

}  // namespace quarix
