// The packaged image resource: an APT1 stream inside a small EBML tree,
// read through an anonymous package (never mounted, never looked up).
#include <cmath>
#include <cstdio>
#include <vector>

#include "assets/ebml.h"
#include "assets/package.h"
#include "images/apt/apt.h"
#include "images/image.h"
#include "support/log.h"

namespace quarix {

namespace {

constexpr uint32_t kImageResource = 0x612D;
constexpr uint32_t kImageRecord = 0x4E9A;
constexpr uint32_t kWidth = 0x82;
constexpr uint32_t kHeight = 0xDF;
constexpr uint32_t kPixelFormat = 0xD5;
constexpr uint32_t kQuality = 0xD6;
constexpr uint32_t kPayload = 0x89;

// Expects kImageResource at the top and walks two levels of children below it, entering each
// element before reading what it holds. If the payload field occurs more than once, the last one
// read replaces the others.
bool readPayload(EbmlContext& context, std::vector<uint8_t>& payload) {
  uint32_t id = 0;
  uint64_t size = 0;
  if (ebml_read_element(context, id, size) != 0 || id != kImageResource) return false;
  ebml_enter_element(context, id, size);
  return ebmlReadChildren(context, [&](uint32_t child, uint64_t childSize) {
    if (child != kImageRecord) return false;
    ebml_enter_element(context, child, childSize);
    return ebmlReadChildren(context, [&](uint32_t field, uint64_t fieldSize) {
      switch (field) {
        case kWidth:
        case kHeight:
        // The values are dropped: the decoder is given the payload alone, so the picture's size
        // and type come from the APT1 stream.
        case kPixelFormat: ebml_read_uint(context, fieldSize); return true;
        case kPayload:
          // The size comes from the file: it must fit in what is left.
          if (fieldSize > context.input->remaining()) {
            // Testing before the assign keeps a huge stated size from being allocated. The payload
            // stays as it was, and if that is empty the caller returns null.
            context.error = kEbmlMalformed;
            return true;
          }
          payload.assign(static_cast<size_t>(fieldSize), 0);
          ebml_read_binary(context, fieldSize, payload.data());
          return true;
        default: return false;
      }
    });
  });
}

}  // namespace

Image* readPackagedImage(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight) {
  if (bytes == nullptr) return nullptr;
  Qvx* package = openPackage(std::u16string(), bytes, length, false);
  if (package == nullptr) return nullptr;
  EbmlContext& context = package->context();
  // Reading starts afresh at the data block, whatever error or depth opening the package left in
  // the context.
  context.error = kEbmlOk;
  context.depth = 0;
  ebml_seek(context, package->dataBlockPosition());
  std::vector<uint8_t> payload;
  const bool read = readPayload(context, payload);
  // The payload vector owns its bytes, so the package can be released before decoding, and one
  // call covers both success and failure.
  releasePackage(package);
  if (!read || payload.empty()) return nullptr;
  Image* image = aptDecode(payload.data(), payload.size(), nullptr);
  // The limits act on the finished picture; decoding itself runs at full size.
  if (image != nullptr) image->fitTo(maxWidth, maxHeight);
  return image;
}

int writePackagedImage(const char* path, const Image& image, float quality) {
  if (path == nullptr) return -1;
  // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
  if (!(quality >= 0.0f)) quality = 0.0f;
  if (quality > 1.0f) quality = 1.0f;
  uint32_t format = 0;
  switch (image.type) {
    case kImageGrey: format = 0x1906; break;
    case kImageRgb: format = 0x1907; break;
    case kImageRgba: format = 0x1908; break;
    default: return -1;
  }
  const std::string stream = aptEncode(image, quality);
  if (stream.empty()) return -1;

  EbmlOutput output;
  EbmlContext context;
  context.output = &output;
  ebml_begin_master(context, kImageResource);
  ebml_begin_master(context, kImageRecord);
  ebml_write_id(context, kWidth);
  ebml_write_uint(context, static_cast<uint64_t>(image.width));
  ebml_write_id(context, kHeight);
  ebml_write_uint(context, static_cast<uint64_t>(image.height));
  ebml_write_id(context, kPixelFormat);
  ebml_write_uint(context, format);
  ebml_write_id(context, kQuality);
  // Stores the clamped value. readPayload has no case for this field, so decoding does not depend
  // on it.
  ebml_write_float(context, quality);
  ebml_write_id(context, kPayload);
  ebml_write_binary(context, reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
  ebml_end_master(context);
  ebml_end_master(context);
  // Opening with "wb" empties an existing file, so encoding and tree errors are dealt with before
  // that point.
  if (context.error != kEbmlOk) return -1;

  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    logLastError(kLogWarning, "writePackagedImage");
    return -1;
  }
  const std::vector<uint8_t>& bytes = output.bytes();
  // With an item size of 1 the result of fwrite is a byte count, so any short write shows in the
  // comparison.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  // A short write must not be reported as a saved image.
  return written ? 0 : -1;
}

}  // namespace quarix
