/*
 * Connects file names to image codecs. One table pairs each known extension with a format to
 * decode as and a format to save as, and decoding, saving and the name check all go through the
 * same lookup in it. Decoding turns to the leading bytes just when that lookup finds nothing, so a
 * listed extension settles the format even if the bytes disagree. The packaged format goes through
 * two replaceable function pointers held in atomics; they start as readPackagedImage and
 * writePackagedImage, and setPackagedImageCodec swaps them for later calls.
 */
#include "images/image_files.h"

#include <atomic>
#include <cstring>
#include <strings.h>

#include "images/apt/apt.h"
#include "images/codecs/codecs.h"
#include "images/image.h"

namespace quarix {

namespace {

enum class Format { none, packaged, tga, jpeg, bmp, png, gif };

struct ExtensionFormat {
  const char* extension;
  Format decodeAs;
  Format saveAs;  // none: saving under this extension fails
};

// ".jpeg" and ".zapc" decode as JPEG but are not written: only ".jpg" is.
constexpr ExtensionFormat kExtensions[] = {
    {".qvx", Format::packaged, Format::packaged}, {".tga", Format::tga, Format::tga},
    {".jpg", Format::jpeg, Format::jpeg},         {".jpeg", Format::jpeg, Format::none},
    {".zapc", Format::jpeg, Format::none},        {".bmp", Format::bmp, Format::none},
    {".png", Format::png, Format::png},           {".gif", Format::gif, Format::none},
};

constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

std::atomic<PackagedImageDecoder> packagedDecoder{readPackagedImage};
std::atomic<PackagedImageEncoder> packagedEncoder{writePackagedImage};

const char* extensionOf(const char* name) {
  if (name == nullptr) return nullptr;
  const char* dot = std::strrchr(name, '.');
  // A slash after the last dot means the dot belongs to a directory: "a.b/photo" has no extension,
  // while "a.b/photo.png" gives ".png". The dot stays in the result because the table entries
  // carry it too.
  if (dot == nullptr || std::strchr(dot, '/') != nullptr) return nullptr;
  return dot;
}

const ExtensionFormat* lookUp(const char* name) {
  const char* extension = extensionOf(name);
  if (extension == nullptr) return nullptr;
  for (const ExtensionFormat& entry : kExtensions) {
    if (strcasecmp(extension, entry.extension) == 0) return &entry;
  }
  return nullptr;
}

Format sniff(const uint8_t* bytes, size_t length) {
  // Each length is tested before its bytes are read, so a short buffer falls through to none. TGA
  // and BMP are not detected here; under an unlisted name they decode to null.
  if (bytes == nullptr || length == 0) return Format::none;
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return Format::jpeg;
  if (length >= 8 && std::memcmp(bytes, kPngSignature, 8) == 0) return Format::png;
  if (length >= 3 && std::memcmp(bytes, "GIF", 3) == 0) return Format::gif;
  return Format::none;
}

Image* decodeAs(Format format, const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight) {
  switch (format) {
    case Format::packaged: {
      // Loaded once into a local so that the null test and the call use the same pointer even if
      // the codec is swapped in between.
      PackagedImageDecoder decoder = packagedDecoder.load();
      return decoder != nullptr ? decoder(bytes, length, maxWidth, maxHeight) : nullptr;
    }
    case Format::tga: return decodeTga(bytes, length, maxWidth, maxHeight);
    case Format::jpeg: return decodeJpeg(bytes, length, maxWidth, maxHeight);
    case Format::bmp: return decodeBmp(bytes, length, maxWidth, maxHeight);
    case Format::png: return decodePng(bytes, length, maxWidth, maxHeight);
    case Format::gif: return decodeGif(bytes, length, maxWidth, maxHeight);
    case Format::none: break;
  }
  return nullptr;
}

}  // namespace

// A null pointer turns its direction off: decoding packaged images then gives null, and saving
// them gives -1.
void setPackagedImageCodec(PackagedImageDecoder decoder, PackagedImageEncoder encoder) {
  packagedDecoder.store(decoder);
  packagedEncoder.store(encoder);
}

Image* decodeImage(const char* name, const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight) {
  if (bytes == nullptr) return nullptr;
  if (const ExtensionFormat* entry = lookUp(name)) return decodeAs(entry->decodeAs, bytes, length, maxWidth, maxHeight);
  return decodeAs(sniff(bytes, length), bytes, length, maxWidth, maxHeight);
}

// Also true for names that can be decoded but not saved, such as "a.gif", so it does not predict
// that saveImage will succeed.
bool isImageFileName(const char* name) { return lookUp(name) != nullptr; }

int saveImage(const char* name, const Image& image, float quality) {
  const ExtensionFormat* entry = lookUp(name);
  if (entry == nullptr) return -1;
  switch (entry->saveAs) {
    case Format::packaged: {
      PackagedImageEncoder encoder = packagedEncoder.load();
      return encoder != nullptr ? encoder(name, image, quality) : -1;
    }
    case Format::tga: return encodeTga(name, image);
    case Format::jpeg: return encodeJpeg(name, image, quality);
    case Format::png: return encodePng(name, image);
    default: return -1;
  }
}

}  // namespace quarix
