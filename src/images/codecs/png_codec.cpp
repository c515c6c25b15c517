// PNG through libpng 1.6: every input becomes 8-bit RGB or RGBA.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "images/codecs/codecs.h"
#include "images/image.h"
#include "support/log.h"

namespace quarix {

namespace {

// libpng allocates what an ancillary chunk announces before reading it (its
// own limit on chunk lengths is only a warning), so a damaged length asked
// for gigabytes. Nothing libpng itself allocates for a picture comes near
// this: the pixels stream through the image data into our rows.
constexpr png_alloc_size_t kMaxPngAllocation = png_alloc_size_t{64} << 20;

// Returning null makes libpng treat an oversized request as out of memory, so a chunk that
// announces more than 64 MiB costs no memory. decodePng passes this to libpng together with
// pngFree; the two must stay a malloc and free pair.
png_voidp boundedPngMalloc(png_structp, png_alloc_size_t size) {
  return size <= kMaxPngAllocation ? std::malloc(size) : nullptr;
}

void pngFree(png_structp, png_voidp pointer) { std::free(pointer); }

// The file and how much of it libpng has taken. position starts at 8, no more than length, and
// moves only after a checked read, so length - position cannot wrap.
struct ReadCursor {
  const uint8_t* bytes;
  size_t length;
  size_t position;
};

// libpng requires that its error handler does not return. The jump lands on the setjmp in readPng
// or writePng, which then returns false, and the public function cleans up.
[[noreturn]] void fatalPngError(png_structp png, png_const_charp message) {
  logPrintf(kLogInfo, "Fatal PNG error, %s.", message);
  png_longjmp(png, 1);
}

// A short read is an error, not a partial result: with 10 bytes left, a request for 12 copies
// nothing. png_error does not return, so the copy runs only when the whole count is there.
void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
  if (count > cursor->length - cursor->position) png_error(png, "Read past EOF");
  std::memcpy(out, cursor->bytes + cursor->position, count);
  cursor->position += count;
}

// A short fwrite, as on a full disk, jumps out through png_error, and encodePng then returns -1.
void writeToFile(png_structp png, png_bytep data, png_size_t count) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, count, file) != count) png_error(png, "Incomplete write");
}

void flushFile(png_structp png) { std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))); }

// Row pointers from the top of the picture (the last row in memory) down.
png_bytep* topDownRows(const Image& image) {
  // Plain malloc rather than a vector, because a longjmp would skip the destructor. The caller
  // stores the array in its state and frees it; the pointers lead into the image's own pixels, so
  // the image must outlive them.
  auto* rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(image.height)));
  if (rows == nullptr) return nullptr;
  // For a height of 3, rows[0] is image row 2, rows[1] is row 1 and rows[2] is row 0.
  for (int32_t y = 0; y < image.height; ++y) rows[y] = image.row(image.height - 1 - y);
  return rows;
}

// The part that libpng may leave by longjmp: it holds no C++ objects, and
// what it allocates is recorded in the caller's state for cleanup.
struct DecodeState {
  // The struct lives in decodePng's frame, not in readPng's, so values stored after the setjmp are
  // still valid when an error jumps back.
  png_structp png = nullptr;
  png_infop info = nullptr;
  Image* image = nullptr;
  png_bytep* rows = nullptr;
};

bool readPng(DecodeState& state, ReadCursor& cursor) {
  // Must come before the libpng calls below, which report failure by jumping here. It gives 0 the
  // first time and nonzero after an error.
  if (setjmp(png_jmpbuf(state.png))) return false;
  png_set_read_fn(state.png, &cursor, readFromMemory);
  // decodePng has already checked the 8 signature bytes and starts the cursor behind them; this
  // count and that start must agree.
  png_set_sig_bytes(state.png, 8);
  png_read_info(state.png, state.info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
  png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  // The requests from here on are chosen by the file's own format and together leave 8-bit RGB or
  // RGBA. A 2-bit grey picture, for instance, is widened to 8 bits (sample 1 becomes 85) and then
  // spread over three channels; a tRNS chunk adds alpha to whichever form it had.
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(state.png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(state.png);
  if (png_get_valid(state.png, state.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(state.png);
  if (bitDepth == 16) png_set_strip_16(state.png);
  if (bitDepth < 8) png_set_packing(state.png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(state.png);
  // Has to be requested before png_read_update_info. The returned pass count is not needed, since
  // png_read_image runs the passes itself.
  png_set_interlace_handling(state.png);
  // Applies the requests to info, so the second png_get_IHDR reports the output format: a palette
  // picture with tRNS now reads as RGB with alpha.
  png_read_update_info(state.png, state.info);
  png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  if (width > static_cast<png_uint_32>(kMaxImageSide) || height > static_cast<png_uint_32>(kMaxImageSide)) {
    logPrintf(kLogInfo, "PNG load, image too large (%ux%u).", static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    return false;
  }
  const uint32_t type = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? kImageRgba : kImageRgb;
  // libpng writes rows straight into the image, so its row size must equal ours: 300 bytes for 100
  // RGB pixels. A longer row would overrun the pixels.
  if (png_get_rowbytes(state.png, state.info) !=
      static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixelOf(type))) {
    png_error(state.png, "unexpected row layout");
  }
  // Stored in the state at once, so that decodePng can delete it if a later row fails.
  state.image = newImage(type, static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (state.image == nullptr) {
    logPrintf(kLogInfo, "Couldn't create image.");
    return false;
  }
  state.rows = topDownRows(*state.image);
  if (state.rows == nullptr) {
    logPrintf(kLogInfo, "Couldn't create row pointers.");
    return false;
  }
  // An error in the pixel data or in the chunks after it jumps to the setjmp, so a truncated PNG
  // gives null, where the GIF and JPEG decoders keep the part they could read.
  png_read_image(state.png, state.rows);
  png_read_end(state.png, nullptr);
  return true;
}

// Plays the same part for writePng as DecodeState does for readPng: encodePng owns it and releases
// what it records, on success and failure alike.
struct EncodeState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
};

// colourType must match the image's channel count, because the rows go to libpng untransformed.
bool writePng(EncodeState& state, std::FILE* file, const Image& image, int colourType) {
  if (setjmp(png_jmpbuf(state.png))) return false;
  png_set_write_fn(state.png, file, writeToFile, flushFile);
  png_set_IHDR(state.png, state.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  state.rows = topDownRows(image);
  if (state.rows == nullptr) {
    logPrintf(kLogInfo, "Couldn't create row pointers.");
    return false;
  }
  // libpng only borrows the rows here. They must last until png_write_png returns, and encodePng
  // frees them.
  png_set_rows(state.png, state.info, state.rows);
  png_write_png(state.png, state.info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

int pngColourTypeOf(const Image& image) {
  switch (image.type) {
    case kImageGrey: return PNG_COLOR_TYPE_GRAY;
    case kImageRgb: return PNG_COLOR_TYPE_RGB;
    case kImageRgba: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return -1;  // BGR is not written
  }
}

}  // namespace

Image* decodePng(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight) {
  if (bytes == nullptr || length < 8) {
    logPrintf(kLogInfo, "PNG load, too few bytes.");
    return nullptr;
  }
  if (png_sig_cmp(bytes, 0, 8) != 0) {
    logPrintf(kLogInfo, "PNG load, not signature.");
    return nullptr;
  }
  DecodeState state;
  state.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, fatalPngError, nullptr, nullptr,
                                       boundedPngMalloc, pngFree);
  if (state.png == nullptr) {
    logPrintf(kLogInfo, "Couldn't create read structure.");
    return nullptr;
  }
  state.info = png_create_info_struct(state.png);
  if (state.info == nullptr) {
    logPrintf(kLogInfo, "Couldn't create info struct.");
    png_destroy_read_struct(&state.png, nullptr, nullptr);
    return nullptr;
  }
  // Without a user limit libpng refuses widths above a million; ours is lower.
  png_set_user_limits(state.png, kMaxImageSide, kMaxImageSide);
  ReadCursor cursor{bytes, length, 8};
  // From here success and failure share the cleanup. The row array and libpng's structs go in both
  // cases; the image is deleted only on failure, and may still be null then.
  const bool ok = readPng(state, cursor);
  std::free(state.rows);
  png_destroy_read_struct(&state.png, &state.info, nullptr);
  if (!ok) {
    delete state.image;
    return nullptr;
  }
  // The limits are applied to the finished picture, so the full size is decoded first.
  state.image->fitTo(maxWidth, maxHeight);
  return state.image;
}

int encodePng(const char* name, const Image& image) {
  // Checked before fopen, whose "wb" mode empties an existing file: an image that cannot be
  // written leaves that file as it was.
  const int colourType = pngColourTypeOf(image);
  if (colourType < 0 || image.pixels == nullptr || image.width <= 0 || image.height <= 0) return -1;
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return -1;
  EncodeState state;
  state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fatalPngError, nullptr);
  if (state.png == nullptr) {
    logPrintf(kLogInfo, "Couldn't create write structure.");
    std::fclose(file);
    return -1;
  }
  state.info = png_create_info_struct(state.png);
  if (state.info == nullptr) {
    logPrintf(kLogInfo, "Couldn't create info structure.");
    png_destroy_write_struct(&state.png, nullptr);
    std::fclose(file);
    return -1;
  }
  const bool ok = writePng(state, file, image, colourType);
  png_destroy_write_struct(&state.png, &state.info);
  std::free(state.rows);
  // Closed whatever the outcome, and its result counts, because buffered bytes may fail to reach
  // the disk only now.
  const bool closed = std::fclose(file) == 0;
  return ok && closed ? 0 : -1;
}

}  // namespace quarix
