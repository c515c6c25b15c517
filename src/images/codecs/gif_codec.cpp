// The first picture of a GIF87a or GIF89a file, with its own LZW decoder.
#include <cstring>

#include "images/codecs/byte_reader.h"
#include "images/codecs/codecs.h"
#include "images/image.h"
#include "support/log.h"

namespace quarix {

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

struct Palette {
  uint8_t rgb[256][3];
};

void readColourTable(ByteCursor& cursor, uint8_t packed, Palette& palette) {
  std::memset(&palette, 0, sizeof palette);
  const int count = 1 << ((packed & 7) + 1);
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) palette.rgb[i][c] = cursor.next();
  }
}

void skipSubBlocks(ByteCursor& cursor) {
  while (!cursor.atEnd()) {
    const uint8_t length = cursor.next();
    if (length == 0) return;
    cursor.skip(length);
  }
}

// Codes least significant bit first from the data sub-blocks; a zero
// length (or the end of the file) ends the data.
class CodeReader {
public:
  explicit CodeReader(ByteCursor& cursor) : cursor_(cursor) {}

  int next(int bits) {
    while (bitCount_ < bits) {
      if (blockLeft_ == 0) {
        if (ended_ || cursor_.atEnd()) return -1;
        blockLeft_ = cursor_.next();
        if (blockLeft_ == 0) {
          ended_ = true;
          return -1;
        }
      }
      if (cursor_.atEnd()) return -1;
      buffer_ |= static_cast<uint32_t>(cursor_.next()) << bitCount_;
      bitCount_ += 8;
      --blockLeft_;
    }
    const int code = static_cast<int>(buffer_ & ((1u << bits) - 1));
    buffer_ >>= bits;
    bitCount_ -= bits;
    return code;
  }

private:
  ByteCursor& cursor_;
  uint32_t buffer_ = 0;
  int bitCount_ = 0;
  int blockLeft_ = 0;
  bool ended_ = false;
};

struct Frame {
  int32_t left, top, width, height;
  bool interlaced;
  bool transparent;
  int transparentIndex;
};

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

class PixelSink {
public:
  PixelSink(Image& image, const Frame& frame, const Palette& palette)
      : image_(image), frame_(frame), palette_(palette) {}

  bool full() const { return streamRow_ >= frame_.height; }

  void put(uint8_t index) {
    const int32_t x = frame_.left + column_;
    const int32_t frameRow = frameRowOf(streamRow_, frame_);
    const int32_t y = frame_.top + frameRow;
    if (frameRow >= 0 && x < image_.width && y < image_.height) {
      // Picture rows run top-down; the image's rows bottom-up.
      uint8_t* out = image_.pixel(x, image_.height - 1 - y);
      if (frame_.transparent && index == frame_.transparentIndex) {
        std::memset(out, 0, static_cast<size_t>(image_.bytesPerPixel));
      } else {
        std::memcpy(out, palette_.rgb[index], 3);
        if (image_.bytesPerPixel == 4) out[3] = 255;
      }
    }
    if (++column_ == frame_.width) {
      column_ = 0;
      ++streamRow_;
    }
  }

private:
  Image& image_;
  const Frame& frame_;
  const Palette& palette_;
  int32_t column_ = 0;
  int32_t streamRow_ = 0;
};

void decodeLzw(ByteCursor& cursor, int minimumCodeSize, PixelSink& sink) {
  // Held per call: decodes run on several threads at once.
  struct Table {
    uint16_t prefix[kTableSize];
    uint8_t suffix[kTableSize];
    uint8_t stack[kTableSize + 1];
  };
  auto* table = new Table;
  const int clearCode = 1 << minimumCodeSize;
  const int endCode = clearCode + 1;
  for (int i = 0; i < clearCode; ++i) {
    table->prefix[i] = 0;
    table->suffix[i] = static_cast<uint8_t>(i);
  }
  CodeReader reader(cursor);
  int codeSize = minimumCodeSize + 1;
  int nextCode = endCode + 1;
  int previous = -1;
  uint8_t firstOfPrevious = 0;
  while (!sink.full()) {
    const int code = reader.next(codeSize);
    if (code < 0 || code == endCode) break;
    if (code == clearCode) {
      codeSize = minimumCodeSize + 1;
      nextCode = endCode + 1;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      if (code >= clearCode) break;  // a first code must be a literal
      sink.put(static_cast<uint8_t>(code));
      previous = code;
      firstOfPrevious = static_cast<uint8_t>(code);
      continue;
    }
    if (code > nextCode || (code == nextCode && nextCode >= kTableSize)) break;
    int top = 0;
    int walk = code;
    if (code == nextCode) {  // the code being defined: previous + its first byte
      table->stack[top++] = firstOfPrevious;
      walk = previous;
    }
    while (walk >= clearCode && top < kTableSize) {
      table->stack[top++] = table->suffix[walk];
      walk = table->prefix[walk];
    }
    table->stack[top++] = static_cast<uint8_t>(walk);
    const uint8_t first = static_cast<uint8_t>(walk);
    if (nextCode < kTableSize) {
      table->prefix[nextCode] = static_cast<uint16_t>(previous);
      table->suffix[nextCode] = first;
      ++nextCode;
      if (nextCode == (1 << codeSize) && codeSize < kMaxCodeBits) ++codeSize;
    }
    while (top > 0 && !sink.full()) sink.put(table->stack[--top]);
    previous = code;
    firstOfPrevious = first;
  }
  delete table;
}

}  // namespace

Image* decodeGif(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight) {
  if (bytes == nullptr || length <= 12) return nullptr;
  if (std::memcmp(bytes, "GIF87a", 6) != 0 && std::memcmp(bytes, "GIF89a", 6) != 0) return nullptr;
  const ByteReader file(bytes, length);
  const int32_t screenWidth = file.u16(6);
  const int32_t screenHeight = file.u16(8);
  const uint8_t screenPacked = file.u8(10);
  if (!isAcceptableImageSize(screenWidth, screenHeight)) {
    logPrintf(kLogWarning, "GIF load, refused image size %dx%d.", screenWidth, screenHeight);
    return nullptr;
  }
  ByteCursor cursor(file, 13);
  Palette globalPalette;
  if (screenPacked & 0x80) {
    readColourTable(cursor, screenPacked, globalPalette);
  } else {
    std::memset(&globalPalette, 0, sizeof globalPalette);
    std::memset(globalPalette.rgb[1], 1, 3);
  }
  Frame frame{};
  // Walk the blocks by their lengths up to the first image descriptor:
  // a comment may well contain a ',' byte.
  for (;;) {
    if (cursor.atEnd()) return nullptr;
    const uint8_t introducer = cursor.next();
    if (introducer == 0x2C) break;
    if (introducer != 0x21) return nullptr;  // the trailer, or garbage: no picture
    const uint8_t label = cursor.next();
    if (label == 0xF9) {
      const size_t blockStart = cursor.position();
      const uint8_t size = cursor.next();
      const uint8_t packed = cursor.next();
      cursor.skip(2);  // delay
      const uint8_t index = cursor.next();
      if (size >= 4) {
        frame.transparent = (packed & 1) != 0;
        frame.transparentIndex = index;
      }
      cursor.seek(blockStart + 1 + size);
    }
    skipSubBlocks(cursor);
  }
  frame.left = cursor.next();
  frame.left |= cursor.next() << 8;
  frame.top = cursor.next();
  frame.top |= cursor.next() << 8;
  frame.width = cursor.next();
  frame.width |= cursor.next() << 8;
  frame.height = cursor.next();
  frame.height |= cursor.next() << 8;
  const uint8_t packed = cursor.next();
  frame.interlaced = (packed & 0x40) != 0;
  Palette localPalette;
  const bool local = (packed & 0x80) != 0;
  if (local) readColourTable(cursor, packed, localPalette);
  const int minimumCodeSize = cursor.next();
  if (minimumCodeSize < 2 || minimumCodeSize > 8 || frame.width == 0 || frame.height == 0) return nullptr;
  Image* image = newImage(frame.transparent ? kImageRgba : kImageRgb, screenWidth, screenHeight);
  if (image == nullptr) return nullptr;
  PixelSink sink(*image, frame, local ? localPalette : globalPalette);
  decodeLzw(cursor, minimumCodeSize, sink);
  image->clearDirty();
  image->fitTo(maxWidth, maxHeight);
  return image;
}

}  // namespace quarix
