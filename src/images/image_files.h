#pragma once
// From a file's bytes to an Image and back, chosen by the name's extension
// (compared without case) and, for other names, by the leading bytes.

#include <cstddef>
#include <cstdint>

namespace quarix {

class Image;

// A new image or null; the maximums are hints (0: no limit on that side).
Image* decodeImage(const char* name, const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight);
// .qvx .tga .jpg .jpeg .zapc .bmp .png .gif
bool isImageFileName(const char* name);
// quality 0..1 (JPEG and packaged images); 0 on success, -1 on failure.
int saveImage(const char* name, const Image& image, float quality);

}  // namespace quarix
