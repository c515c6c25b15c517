// The first picture of a GIF87a or GIF89a file, decoded by giflib from
// memory.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "images/codecs/byte_reader.h"
#include "images/codecs/codecs.h"
#include "images/image.h"
#include "support/log.h"

namespace quarix {

namespace {

struct Palette {
  uint8_t rgb[256][3];
};

struct Frame {
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  bool transparent = false;
  int transparentIndex = 0;
};

// The file in memory, read by giflib through readInput. In the picture's
// data giflib reads a block's length, then that many bytes; a block cut off
// by the end of the file is handed over as a shorter one, and the end itself
// as a terminator, so every code the file still holds is decoded (giflib
// refuses a whole block that is short, and fails the last pixel's call of a
// file that ends right after its codes).
struct MemoryInput {
  const uint8_t* bytes;
  size_t length;
  size_t at = 0;
  bool inData = false;
  size_t blockLeft = 0;  // in the data: 0 when a length comes next
};

int readInput(GifFileType* gif, GifByteType* into, int count) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const size_t available = input->length - input->at;
  if (input->inData && input->blockLeft == 0 && count == 1) {
    const size_t length = available > 0 ? input->bytes[input->at++] : 0;
    input->blockLeft = std::min(length, input->length - input->at);
    into[0] = static_cast<GifByteType>(input->blockLeft);
    return 1;
  }
  size_t take = std::min(static_cast<size_t>(std::max(count, 0)), available);
  if (input->inData) take = std::min(take, input->blockLeft);
  std::memcpy(into, input->bytes + input->at, take);
  input->at += take;
  if (input->inData) input->blockLeft -= take;
  return static_cast<int>(take);
}

// One decode of the file, from its header to the first picture's data.
class GifReader {
public:
  GifReader(const uint8_t* bytes, size_t length) : input_{bytes, length} {
    int error = 0;
    gif_ = DGifOpen(&input_, readInput, &error);
  }
  ~GifReader() {
    if (gif_ != nullptr) DGifCloseFile(gif_, nullptr);
  }
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;

  GifFileType* gif() const { return gif_; }

  // Walks the blocks up to the first image descriptor, keeping what the
  // last graphic control block says of transparency. False if the file
  // ends, breaks or reaches its trailer first.
  bool toFirstPicture(Frame& frame) {
    if (gif_ == nullptr) return false;
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return false;
      if (type == IMAGE_DESC_RECORD_TYPE) break;
      if (type != EXTENSION_RECORD_TYPE) return false;
      int code = 0;
      GifByteType* block = nullptr;  // block[0] is the sub-block's length
      if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        frame.transparent = (block[1] & 1) != 0;
        frame.transparentIndex = block[4];
      }
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return false;
      }
    }
    if (DGifGetImageDesc(gif_) == GIF_ERROR) return false;
    // The descriptor ends with the LZW minimum code size, the last byte
    // giflib read; it takes sizes below 2, which the format does not.
    minimumCodeSize_ = input_.bytes[input_.at - 1];
    input_.inData = true;
    const GifImageDesc& image = gif_->Image;
    frame.left = image.Left;
    frame.top = image.Top;
    frame.width = image.Width;
    frame.height = image.Height;
    frame.interlaced = image.Interlace;
    return true;
  }

  int minimumCodeSize() const { return minimumCodeSize_; }

private:
  MemoryInput input_;
  GifFileType* gif_ = nullptr;
  int minimumCodeSize_ = 0;
};

void fillPalette(const ColorMapObject* map, Palette& palette) {
  std::memset(&palette, 0, sizeof palette);
  if (map == nullptr) {
    std::memset(palette.rgb[1], 1, 3);
    return;
  }
  const int count = std::min(map->ColorCount, 256);
  for (int i = 0; i < count; ++i) {
    palette.rgb[i][0] = map->Colors[i].Red;
    palette.rgb[i][1] = map->Colors[i].Green;
    palette.rgb[i][2] = map->Colors[i].Blue;
  }
}

// The frame row of the n-th row in stream order: interlaced frames send
// rows 0, 8, 16, ... then 4, 12, ..., then 2, 6, ..., then 1, 3, 5, ...
int32_t frameRowOf(int32_t streamRow, const Frame& frame) {
  if (!frame.interlaced) return streamRow;
  constexpr int32_t kStarts[4] = {0, 4, 2, 1};
  constexpr int32_t kSteps[4] = {8, 8, 4, 2};
  int32_t row = streamRow;
  for (int pass = 0; pass < 4; ++pass) {
    const int32_t inPass = (frame.height - kStarts[pass] + kSteps[pass] - 1) / kSteps[pass];
    if (row < inPass) return kStarts[pass] + row * kSteps[pass];
    row -= inPass;
  }
  return -1;
}

class PixelWriter {
public:
  PixelWriter(Image& image, const Frame& frame, const Palette& palette)
      : image_(image), frame_(frame), palette_(palette) {}

  // Writes the first count pixels of a stream row, clipped to the screen.
  void put(int32_t streamRow, const uint8_t* indices, int32_t count) {
    const int32_t y = frame_.top + frameRowOf(streamRow, frame_);
    if (y < frame_.top || y >= image_.height) return;
    const int32_t end = std::min(count, image_.width - frame_.left);
    if (end <= 0) return;
    // Picture rows run top-down; the image's rows bottom-up.
    uint8_t* out = image_.pixel(frame_.left, image_.height - 1 - y);
    const int32_t step = image_.bytesPerPixel;
    const int clearIndex = frame_.transparent ? frame_.transparentIndex : -1;
    for (int32_t column = 0; column < end; ++column, out += step) {
      const uint8_t index = indices[column];
      if (index == clearIndex) {
        std::memset(out, 0, static_cast<size_t>(step));
        continue;
      }
      const uint8_t* rgb = palette_.rgb[index];
      out[0] = rgb[0];
      out[1] = rgb[1];
      out[2] = rgb[2];
      if (step == 4) out[3] = 255;
    }
  }

private:
  Image& image_;
  const Frame& frame_;
  const Palette& palette_;
};

// Decodes the picture row by row up to stream row pixelsFrom, then pixel by
// pixel, so a row broken off by damage keeps the pixels before the damage.
// Returns the stream row whose decode failed, or the frame's height.
int32_t decodeRows(GifFileType* gif, const Frame& frame, int32_t pixelsFrom, PixelWriter& writer) {
  std::vector<GifPixelType> line(static_cast<size_t>(frame.width));
  for (int32_t row = 0; row < frame.height; ++row) {
    if (row < pixelsFrom) {
      if (DGifGetLine(gif, line.data(), frame.width) == GIF_ERROR) return row;
      writer.put(row, line.data(), frame.width);
      continue;
    }
    for (int32_t column = 0; column < frame.width; ++column) {
      if (DGifGetLine(gif, &line[static_cast<size_t>(column)], 1) == GIF_ERROR) {
        writer.put(row, line.data(), column);
        return row;
      }
    }
    writer.put(row, line.data(), frame.width);
  }
  return frame.height;
}

}  // namespace

Image* decodeGif(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight) {
  if (bytes == nullptr || length <= 12) return nullptr;
  if (std::memcmp(bytes, "GIF87a", 6) != 0 && std::memcmp(bytes, "GIF89a", 6) != 0) return nullptr;
  // The screen's size bounds the picture we allocate: checked before giflib
  // reads anything.
  const ByteReader file(bytes, length);
  const int32_t screenWidth = file.u16(6);
  const int32_t screenHeight = file.u16(8);
  if (!isAcceptableImageSize(screenWidth, screenHeight)) {
    logPrintf(kLogWarning, "GIF load, refused image size %dx%d.", screenWidth, screenHeight);
    return nullptr;
  }
  GifReader reader(bytes, length);
  Frame frame;
  if (!reader.toFirstPicture(frame)) return nullptr;
  const int minimumCodeSize = reader.minimumCodeSize();
  if (minimumCodeSize < 2 || minimumCodeSize > 8 || frame.width == 0 || frame.height == 0) return nullptr;
  Palette palette;
  const GifFileType* gif = reader.gif();
  fillPalette(gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap, palette);
  Image* image = newImage(frame.transparent ? kImageRgba : kImageRgb, screenWidth, screenHeight);
  if (image == nullptr) return nullptr;
  PixelWriter writer(*image, frame, palette);
  const int32_t broken = decodeRows(reader.gif(), frame, frame.height, writer);
  if (broken < frame.height) {
    // giflib does not say how much of a failed row it wrote: decode again,
    // that row pixel by pixel.
    GifReader again(bytes, length);
    Frame same;
    if (again.toFirstPicture(same)) decodeRows(again.gif(), frame, broken, writer);
  }
  image->clearDirty();
  image->fitTo(maxWidth, maxHeight);
  return image;
}

}  // namespace quarix
