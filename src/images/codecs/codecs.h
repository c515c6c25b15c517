#pragma once
// The file codecs behind decodeImage and saveImage. Decoders take the
// bytes, their length and the size hints (0: no limit on that side) and
// return a new image the caller owns, or null. Encoders write the named
// file and return 0, or -1 on failure. Every codec keeps its state per
// call: decodes run on the window thread and on loader threads at once.

#include <cstddef>
#include <cstdint>

namespace quarix {

class Image;

Image* decodeBmp(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight);
Image* decodeGif(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight);
Image* decodeJpeg(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight);
Image* decodePng(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight);
Image* decodeTga(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight);

int encodeJpeg(const char* name, const Image& image, float quality);
int encodePng(const char* name, const Image& image);
int encodeTga(const char* name, const Image& image);

// The packaged-image codec (".qvx") lives with the package format; until
// it registers itself here, such names decode to null and save as -1.
using PackagedImageDecoder = Image* (*)(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight);
using PackagedImageEncoder = int (*)(const char* name, const Image& image, float quality);
void setPackagedImageCodec(PackagedImageDecoder decoder, PackagedImageEncoder encoder);

}  // namespace quarix
