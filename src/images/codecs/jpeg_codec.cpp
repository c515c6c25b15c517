// JPEG through libjpeg-turbo's classic interface. Errors come back to the
// caller as a failed decode or save: the library's own error exit would
// end the process.
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "images/codecs/codecs.h"
#include "images/image.h"
#include "support/log.h"

namespace quarix {

namespace {

struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf escape;
};

// A file the library cannot code fails quietly: the caller's null or -1 is
// the whole report, as for the other codecs.
[[noreturn]] void returnToCaller(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(manager->escape, 1);
}

// Warnings (corrupt data that the library recovers from) are not logged:
// a damaged file still shows what could be decoded.
void ignoreMessage(j_common_ptr, int) {}

// A memory source whose end supplies a fake end-of-image marker, as the
// library's own sources do, so truncated files decode as far as they go.
constexpr JOCTET kFakeEnd[2] = {0xFF, JPEG_EOI};

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
  WARNMS(info, JWRN_JPEG_EOF);
  info->src->next_input_byte = kFakeEnd;
  info->src->bytes_in_buffer = 2;
  return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    fillInput(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

// The scale denominator: the smallest f (1..8) that brings the picture
// within the limits, lowered to a power of two because the library's 1/f
// for other f is some n/8 and the log line must say what the image is.
int scaleDenominator(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight) {
  int f = 1;
  if (maxWidth > 0 && width > maxWidth) {
    f = 2;
    while (width / f > maxWidth && f < 8) ++f;
  }
  if (maxHeight > 0 && height / f > maxHeight) {
    while (height / f > maxHeight && f < 8) ++f;
  }
  int power = 1;
  while (power * 2 <= f) power *= 2;
  return power;
}

// CMYK as the library delivers it from Adobe files is inverted: 255 is no
// ink. YCCK arrives converted to the same form.
void invertedCmykToRgb(const uint8_t* cmyk, uint8_t* rgb, int32_t width) {
  for (int32_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    const unsigned k = cmyk[3];
    rgb[0] = static_cast<uint8_t>((cmyk[0] * k + 127) / 255);
    rgb[1] = static_cast<uint8_t>((cmyk[1] * k + 127) / 255);
    rgb[2] = static_cast<uint8_t>((cmyk[2] * k + 127) / 255);
  }
}

struct DecodeState {
  jpeg_decompress_struct info;
  ErrorManager errors;
  jpeg_source_mgr source;
  Image* image = nullptr;
  uint8_t* cmykRow = nullptr;
};

bool readJpeg(DecodeState& state, const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight) {
  jpeg_decompress_struct& info = state.info;
  if (setjmp(state.errors.escape)) return false;
  jpeg_create_decompress(&info);
  state.source.init_source = initSource;
  state.source.fill_input_buffer = fillInput;
  state.source.skip_input_data = skipInput;
  state.source.resync_to_restart = jpeg_resync_to_restart;
  state.source.term_source = termSource;
  state.source.next_input_byte = bytes;
  state.source.bytes_in_buffer = length;
  info.src = &state.source;
  jpeg_read_header(&info, TRUE);
  const auto width = static_cast<int32_t>(info.image_width);
  const auto height = static_cast<int32_t>(info.image_height);
  const int f = scaleDenominator(width, height, maxWidth, maxHeight);
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(f);
  info.dct_method = JDCT_IFAST;
  info.do_fancy_upsampling = FALSE;
  info.do_block_smoothing = FALSE;
  const bool fourComponents = info.num_components == 4;
  if (fourComponents) info.out_color_space = JCS_CMYK;
  jpeg_calc_output_dimensions(&info);
  if (f != 1) {
    logPrintf(kLogInfo, "Scaling image by 1/%d (was %dx%d, now %dx%d)", f, width, height,
              static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  }
  if (info.output_components != 1 && info.output_components != 3 && info.output_components != 4) return false;
  if (!isAcceptableImageSize(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height))) {
    logPrintf(kLogInfo, "JPEG load, image too large (%ux%u).", info.output_width, info.output_height);
    return false;
  }
  jpeg_start_decompress(&info);
  const uint32_t type = info.output_components == 1 ? kImageGrey : kImageRgb;
  state.image = newImage(type, static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height));
  if (state.image == nullptr) return false;
  if (fourComponents) {
    state.cmykRow = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(info.output_width) * 4));
    if (state.cmykRow == nullptr) return false;
  }
  Image& image = *state.image;
  while (info.output_scanline < info.output_height) {
    uint8_t* target = image.row(image.height - 1 - static_cast<int32_t>(info.output_scanline));
    JSAMPROW row = fourComponents ? state.cmykRow : target;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
    if (fourComponents) invertedCmykToRgb(state.cmykRow, target, image.width);
  }
  jpeg_finish_decompress(&info);
  return true;
}

struct EncodeState {
  jpeg_compress_struct info;
  ErrorManager errors;
};

bool writeJpeg(EncodeState& state, std::FILE* file, const Image& image, float quality) {
  jpeg_compress_struct& info = state.info;
  if (setjmp(state.errors.escape)) return false;
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = image.type == kImageGrey ? 1 : 3;
  info.in_color_space = image.type == kImageGrey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, static_cast<int>(quality * 100.0f), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = image.row(image.height - 1 - static_cast<int32_t>(info.next_scanline));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

// A temporary RGB image for BGR and RGBA inputs.
Image* rgbCopyOf(const Image& image) {
  Image* copy = newImage(kImageRgb, image.width, image.height);
  if (copy == nullptr) return nullptr;
  const int64_t count = static_cast<int64_t>(image.width) * image.height;
  const uint8_t* in = image.pixels;
  uint8_t* out = copy->pixels;
  const bool swap = image.type == kImageBgr;
  for (int64_t i = 0; i < count; ++i, in += image.bytesPerPixel, out += 3) {
    out[0] = swap ? in[2] : in[0];
    out[1] = in[1];
    out[2] = swap ? in[0] : in[2];
  }
  return copy;
}

}  // namespace

Image* decodeJpeg(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight) {
  if (bytes == nullptr || length < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return nullptr;
  auto* state = new DecodeState();
  state->info.err = jpeg_std_error(&state->errors.standard);
  state->errors.standard.error_exit = returnToCaller;
  state->errors.standard.emit_message = ignoreMessage;
  const bool ok = readJpeg(*state, bytes, length, maxWidth, maxHeight);
  jpeg_destroy_decompress(&state->info);
  std::free(state->cmykRow);
  Image* image = state->image;
  delete state;
  if (!ok) {
    delete image;
    return nullptr;
  }
  if (image->type == kImageGrey) image->greyscaleToRgb();
  image->clearDirty();
  return image;
}

int encodeJpeg(const char* name, const Image& image, float quality) {
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return -1;
  if (image.type == kImageBgr || image.type == kImageRgba) {
    Image* copy = rgbCopyOf(image);
    if (copy == nullptr) return -1;
    const int result = encodeJpeg(name, *copy, quality);
    delete copy;
    return result;
  }
  if (image.type != kImageGrey && image.type != kImageRgb) return -1;
  if (!(quality >= 0.0f)) quality = 0.0f;
  if (quality > 1.0f) quality = 1.0f;
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return -1;
  auto* state = new EncodeState();
  state->info.err = jpeg_std_error(&state->errors.standard);
  state->errors.standard.error_exit = returnToCaller;
  const bool ok = writeJpeg(*state, file, image, quality);
  jpeg_destroy_compress(&state->info);
  delete state;
  const bool closed = std::fclose(file) == 0;
  return ok && closed ? 0 : -1;
}

}  // namespace quarix
