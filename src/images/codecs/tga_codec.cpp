// Truevision targa: plain and run-length coded, grey, colour-mapped and
// true-colour pictures; written uncompressed.
#include <cstdio>
#include <cstring>

#include "images/codecs/byte_reader.h"
#include "images/codecs/codecs.h"
#include "images/image.h"
#include "support/log.h"

namespace quarix {

namespace {

// decodeTga refuses anything shorter, so the reads in readHeader all fall inside the file.
constexpr size_t kHeaderSize = 18;
constexpr uint8_t kRightToLeft = 0x10;
constexpr uint8_t kTopDown = 0x20;

// The fixed header's fields in file order, without the picture's origin in bytes 8 to 11, which
// the decoder ignores. Width and height are 16-bit in the file and widened here, so they are not
// negative.
struct TgaHeader {
  uint8_t idLength;
  uint8_t mapType;
  uint8_t imageType;
  uint16_t mapFirst;
  uint16_t mapLength;
  uint8_t mapEntryBits;
  int32_t width;
  int32_t height;
  uint8_t depth;
  uint8_t descriptor;
};

TgaHeader readHeader(const ByteReader& file) {
  return {file.u8(0),  file.u8(1),  file.u8(2),  file.u16(3), file.u16(5),
          file.u8(7),  file.u16(12), file.u16(14), file.u8(16), file.u8(17)};
}

// Rounds up to whole bytes: 15 and 16 bits take 2, 24 bits take 3.
size_t bytesOfBits(uint32_t bits) { return (bits + 7) / 8; }

// One pixel of 15/16, 24 or 32 bits into red, green, blue, alpha.
void decodeColour(const uint8_t* in, uint32_t bits, uint8_t out[4]) {
  if (bits == 15 || bits == 16) {
    // Five bits per channel, red highest, move to the top of each byte and the low three bits stay
    // 0. For v = 0x7C00 red is 0x7C00 >> 7 = 0xF8 and the other two are 0. The top bit of v is
    // ignored and alpha is opaque.
    const uint32_t v = in[0] + 256u * in[1];
    out[0] = static_cast<uint8_t>((v >> 7) & 0xF8);
    out[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
    out[2] = static_cast<uint8_t>((v << 3) & 0xF8);
    out[3] = 255;
    return;
  }
  out[0] = in[2];
  out[1] = in[1];
  out[2] = in[0];
  out[3] = bits == 32 ? in[3] : 255;
}

// Entries are stored from 0 as red, green, blue, alpha; PixelWriter subtracts first from a pixel's
// value to find one. While used is false the other fields carry no meaning.
struct ColourMap {
  bool used = false;
  uint16_t first = 0;
  uint16_t length = 0;
  uint8_t entries[256][4] = {};
};

// The map is used when the file declares one for a colour-mapped picture;
// a one-channel picture without a map (as older writers made them) reads
// its indices as grey.
void readColourMap(const ByteReader& file, const TgaHeader& header, size_t start, ColourMap& map) {
  // Types 1 and 9 are the colour-mapped pictures, plain and run-length coded.
  const bool mapped = header.imageType == 1 || header.imageType == 9;
  const uint32_t bits = header.mapEntryBits;
  if (!mapped || header.mapType != 1 || header.mapLength == 0 ||
      !(bits == 15 || bits == 16 || bits == 24 || bits == 32)) {
    return;
  }
  map.used = true;
  map.first = header.mapFirst;
  map.length = header.mapLength;
  const size_t entryBytes = bytesOfBits(bits);
  // Relies on decodeTga having refused maps of more than 256 entries. If the file ends inside the
  // map, the remaining entries keep their zeros, alpha included.
  for (uint32_t i = 0; i < header.mapLength; ++i) {
    const size_t at = start + i * entryBytes;
    if (!file.has(at, entryBytes)) break;
    decodeColour(file.data() + at, bits, map.entries[i]);
  }
}

// Fills the image from its first byte onward in file order, regardless of row ends or the header's
// orientation; decodeTga flips the result afterwards. It keeps references, so image, header and
// map must outlive it.
class PixelWriter {
public:
  PixelWriter(Image& image, const TgaHeader& header, const ColourMap& map)
      : image_(image), header_(header), map_(map), total_(static_cast<int64_t>(image.width) * image.height) {}

  bool full() const { return written_ >= total_; }

  // Does not check for room itself: callers must see full() return false first, and must have a
  // whole pixel at in.
  void put(const uint8_t* in) {
    uint8_t* out = image_.pixels + written_ * image_.bytesPerPixel;
    ++written_;
    if (map_.used) {
      // With first 16 and length 16, value 20 picks entry 4, while 10 and 40 fall outside the map
      // and become opaque black.
      const int index = in[0] - map_.first;
      const uint8_t* entry = index >= 0 && index < map_.length ? map_.entries[index] : kBlack;
      std::memcpy(out, entry, static_cast<size_t>(image_.bytesPerPixel));
      return;
    }
    if (header_.depth == 8) {
      out[0] = in[0];
      return;
    }
    uint8_t colour[4];
    decodeColour(in, header_.depth, colour);
    // Copies three bytes for an RGB image, which drops the alpha, and four for RGBA.
    std::memcpy(out, colour, static_cast<size_t>(image_.bytesPerPixel));
  }

private:
  static constexpr uint8_t kBlack[4] = {0, 0, 0, 255};
  Image& image_;
  const TgaHeader& header_;
  const ColourMap& map_;
  int64_t total_;
  int64_t written_ = 0;
};

// Stops at a full image or at the first pixel the file does not hold whole, so a truncated file
// keeps the pixels before the cut.
void readPlain(ByteCursor& cursor, const ByteReader& file, size_t pixelBytes, PixelWriter& writer) {
  while (!writer.full() && file.has(cursor.position(), pixelBytes)) {
    writer.put(file.data() + cursor.position());
    cursor.skip(pixelBytes);
  }
}

void readRunLength(ByteCursor& cursor, const ByteReader& file, size_t pixelBytes, PixelWriter& writer) {
  while (!writer.full() && !cursor.atEnd()) {
    const uint8_t packet = cursor.next();
    // The low seven bits hold the count less one: 0x83 repeats the next pixel 4 times, and 0x03 is
    // followed by 4 separate pixels.
    const int count = (packet & 0x7F) + 1;
    if (packet & 0x80) {
      if (!file.has(cursor.position(), pixelBytes)) return;
      const uint8_t* pixel = file.data() + cursor.position();
      cursor.skip(pixelBytes);
      // Checking full() for every pixel cuts off a packet that runs past the picture's end.
      // Packets may cross rows, as the writer counts pixels only.
      for (int i = 0; i < count && !writer.full(); ++i) writer.put(pixel);
      continue;
    }
    for (int i = 0; i < count && !writer.full(); ++i) {
      if (!file.has(cursor.position(), pixelBytes)) return;
      writer.put(file.data() + cursor.position());
      cursor.skip(pixelBytes);
    }
  }
}

// With a map the entry size decides the type, otherwise the pixel depth. 0 marks a depth that is
// not supported, and decodeTga returns null for it.
uint32_t imageTypeFor(const TgaHeader& header, const ColourMap& map) {
  if (map.used) return header.mapEntryBits == 32 ? kImageRgba : kImageRgb;
  switch (header.depth) {
    case 8: return kImageGrey;
    case 15:
    case 16:
    case 24: return kImageRgb;
    case 32: return kImageRgba;
    default: return 0;
  }
}

bool writeAll(std::FILE* file, const void* data, size_t count) { return std::fwrite(data, 1, count, file) == count; }

}  // namespace

Image* decodeTga(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight) {
  if (bytes == nullptr || length < kHeaderSize) return nullptr;
  const ByteReader file(bytes, length);
  const TgaHeader header = readHeader(file);
  const int plainType = header.imageType & 7;
  // Lets through 1 to 3 and their run-length forms 9 to 11. Type 8 fails the first test, and the
  // mask refuses 4 to 7 and any higher bits.
  if (plainType < 1 || plainType > 3 || (header.imageType & ~0x0B) != 0) return nullptr;
  if (header.width == 0 || header.height == 0 || header.depth == 0 || header.mapLength > 256) return nullptr;
  if (!isAcceptableImageSize(header.width, header.height)) {
    logPrintf(kLogWarning, "TGA load, refused image size %dx%d.", header.width, header.height);
    return nullptr;
  }
  const size_t mapStart = kHeaderSize + header.idLength;
  ColourMap map;
  readColourMap(file, header, mapStart, map);
  // PixelWriter takes a map index from a single byte, so other index sizes are refused.
  if (map.used && header.depth != 8) return nullptr;
  const uint32_t type = imageTypeFor(header, map);
  if (type == 0) return nullptr;
  // Counted even when the map is not used, since its bytes still lie between the header's id field
  // and the pixels.
  const size_t mapBytes = header.mapType != 0 ? header.mapLength * bytesOfBits(header.mapEntryBits) : 0;
  Image* image = newImage(type, header.width, header.height);
  if (image == nullptr) return nullptr;
  ByteCursor cursor(file, mapStart + mapBytes);
  PixelWriter writer(*image, header, map);
  const size_t pixelBytes = bytesOfBits(header.depth);
  if (header.imageType >= 9) {
    readRunLength(cursor, file, pixelBytes, writer);
  } else {
    readPlain(cursor, file, pixelBytes, writer);
  }
  // Pixels were stored as if the file ran left to right and bottom-up, which is the image's own
  // row order; a set bit means the opposite, so that axis is turned.
  if (header.descriptor & kRightToLeft) image->flipHorizontal();
  if (header.descriptor & kTopDown) image->flipVertical();
  image->clearDirty();
  image->fitTo(maxWidth, maxHeight);
  if (image->type == kImageGrey) image->greyscaleToRgb();
  return image;
}

int encodeTga(const char* name, const Image& image) {
  // The header has 16 bits for each side, so larger images are refused, before fopen can empty an
  // existing file.
  if (image.pixels == nullptr || image.bytesPerPixel == 0 || image.width <= 0 || image.height <= 0 ||
      image.width > 0xFFFF || image.height > 0xFFFF) {
    return -1;
  }
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return -1;
  uint8_t header[kHeaderSize] = {};
  // One channel is written as grey (type 3); the others as true colour.
  header[2] = image.bytesPerPixel == 1 ? 3 : 2;
  // Low byte first: a width of 300 is written as 44, 1.
  header[12] = static_cast<uint8_t>(image.width & 0xFF);
  header[13] = static_cast<uint8_t>(image.width >> 8);
  header[14] = static_cast<uint8_t>(image.height & 0xFF);
  header[15] = static_cast<uint8_t>(image.height >> 8);
  header[16] = static_cast<uint8_t>(8 * image.bytesPerPixel);
  bool ok = writeAll(file, header, sizeof header);
  // The file stores blue, green, red (and alpha); BGR images already are.
  const bool swap = image.type == kImageRgb || image.type == kImageRgba;
  const int64_t rowBytes = image.rowBytes();
  uint8_t* row = ok ? new uint8_t[static_cast<size_t>(rowBytes)] : nullptr;
  for (int32_t y = 0; ok && y < image.height; ++y) {
    // Works on a copy because the image is const and red and blue may have to change places.
    std::memcpy(row, image.row(y), static_cast<size_t>(rowBytes));
    if (swap) {
      for (int64_t i = 0; i < rowBytes; i += image.bytesPerPixel) {
        const uint8_t t = row[i];
        row[i] = row[i + 2];
        row[i + 2] = t;
      }
    }
    ok = writeAll(file, row, static_cast<size_t>(rowBytes));
  }
  delete[] row;
  // A failure while the last buffered bytes are flushed also makes the save return -1.
  const bool closed = std::fclose(file) == 0;
  return ok && closed ? 0 : -1;
}

}  // namespace quarix
