#pragma once
// APT1, the engine's own still-image codec (one channel, RGB and RGBA, 8
// bits per sample), and the packaged image resource that wraps an APT1
// stream for ".qvx" files.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarix {

class Image;

// A new image (the caller owns it) or null; the stored quality / 100 goes to
// *quality once the header has been read (quality may be null).
Image* aptDecode(const uint8_t* bytes, size_t length, float* quality);

// The APT1 stream of the image at quality 0..1, or "" for a BGR or unknown
// image type or a quality outside 0..1. With reconstruction non-null, also
// hands back (caller-owned) the picture the reader will rebuild.
std::string aptEncode(const Image& image, float quality, Image** reconstruction = nullptr);

// The packaged image resource: bytes of an EBML image resource to a new
// image fitted to the maximums (0: no limit), or null.
Image* readPackagedImage(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight);
// Writes the image as a packaged image resource file (quality clamped to
// 0..1); 0, or -1 on failure (a BGR image creates no file).
int writePackagedImage(const char* path, const Image& image, float quality);

}  // namespace quarix
