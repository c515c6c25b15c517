#pragma once
// An image buffer's output as a device-independent bitmap: what a drag
// image is handed to the window as.

#include <cstdint>
#include <optional>
#include <vector>

#include "pictures/image_buffer_records.h"

namespace quarix {

class Image;

// 24 or 32 bits a pixel, blue first, rows from the bottom, each padded to a
// multiple of four bytes; a 32-bit bitmap's fourth byte is 255.
struct DeviceBitmap {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t rowBytes = 0;
  std::vector<uint8_t> bits;
};

// None for a picture of other than 3 or 4 bytes a pixel.
std::optional<DeviceBitmap> imageToBitmap(const Image& image);
// None without an output image.
std::optional<DeviceBitmap> imageBufferToBitmap(const ImageBufferRecord* buffer);

}  // namespace quarix
