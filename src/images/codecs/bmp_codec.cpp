// Windows and OS/2 bitmaps: 1, 4, 8, 24 and 32 bits, plain or run-length
// coded (4 and 8 bits), and 32-bit bit fields.
#include <cstdlib>
#include <cstring>

#include "images/codecs/byte_reader.h"
#include "images/codecs/codecs.h"
#include "images/image.h"
#include "support/log.h"

namespace quarix {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kOs2HeaderSize = 12;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

struct Colour {
  uint8_t red, green, blue;
};

struct BmpHeader {
  uint32_t headerSize = 0;
  uint32_t pixelOffset = 0;
  int64_t width = 0;
  int64_t height = 0;  // negative: rows stored top-down
  uint32_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
};

// Checks only the signature and the header's size, leaving dimensions and depth to decodeBmp. The
// short form needs 14 + 12 = 26 bytes and the long one 14 + 40 = 54, which covers each field read
// here.
bool readHeader(const ByteReader& file, BmpHeader& header) {
  if (file.length() < kFileHeaderSize + kOs2HeaderSize || file.u8(0) != 'B' || file.u8(1) != 'M') return false;
  header.pixelOffset = file.u32(10);
  header.headerSize = file.u32(14);
  // This header has no compression or colour count field, so both keep their 0: plain pixels and a
  // full palette.
  if (header.headerSize == kOs2HeaderSize) {
    header.width = file.u16(18);
    header.height = file.u16(20);
    header.bitCount = file.u16(24);
    return true;
  }
  if (header.headerSize < 40 || file.length() < kFileHeaderSize + 40) return false;
  // Read as signed, unlike the 16-bit fields above, because a negative height marks top-down rows.
  header.width = file.i32(18);
  header.height = file.i32(22);
  header.bitCount = file.u16(28);
  header.compression = file.u32(30);
  header.coloursUsed = file.u32(46);
  return true;
}

// 256 entries, zero beyond what the file holds, so any index is safe.
struct Palette {
  Colour entries[256];
};

void readPalette(const ByteReader& file, const BmpHeader& header, Palette& palette) {
  std::memset(&palette, 0, sizeof palette);
  // Deeper pixels hold their colours directly. Returning here also keeps the count below within
  // the 256 entries.
  if (header.bitCount > 8) return;
  const bool os2 = header.headerSize == kOs2HeaderSize;
  const size_t entrySize = os2 ? 3 : 4;
  uint32_t count = 1u << header.bitCount;
  // A stated colour count can only shorten the palette; 0 or a larger number means all 2^bitCount
  // entries.
  if (!os2 && header.coloursUsed != 0 && header.coloursUsed < count) count = header.coloursUsed;
  const size_t start = kFileHeaderSize + header.headerSize;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = start + i * entrySize;
    if (!file.has(at, 3)) break;
    // Entries are stored blue, green, red. The fourth byte of the longer form is skipped by
    // entrySize.
    palette.entries[i] = {file.u8(at + 2), file.u8(at + 1), file.u8(at)};
  }
}

void putIndex(Image& image, int32_t x, int32_t y, const Palette& palette, uint32_t index) {
  const Colour& colour = palette.entries[index & 0xFF];
  uint8_t* out = image.pixel(x, y);
  out[0] = colour.red;
  // One channel is enough here, since a grey image is chosen only when both entries have equal
  // red, green and blue.
  if (image.type == kImageGrey) return;
  out[1] = colour.green;
  out[2] = colour.blue;
}

uint32_t indexAt(const ByteReader& file, size_t rowStart, int32_t x, uint32_t bitCount) {
  const size_t bit = static_cast<size_t>(x) * bitCount;
  const uint8_t byte = file.u8(rowStart + bit / 8);
  // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12, so it is in
  // byte 1 with a shift of 8 - 4 - 4 = 0, the low half. Depths of 1, 4 and 8 never straddle two
  // bytes.
  const uint32_t shift = 8 - bitCount - static_cast<uint32_t>(bit % 8);
  return (byte >> shift) & ((1u << bitCount) - 1);
}

// A channel described by a bit mask, scaled to 8 bits.
struct MaskChannel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t maximum = 0;

  explicit MaskChannel(uint32_t m) : mask(m) {
    // A zero mask has no lowest set bit, so the search below would not end. maximum then stays 0,
    // which marks the channel as absent.
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    maximum = mask >> shift;
  }
  uint8_t from(uint32_t value) const {
    if (maximum == 0) return 0;
    // The mask 0x7C00 has shift 10 and maximum 31, so a field of 16 gives 16 * 255 / 31 = 131 and
    // 31 gives 255. The product is taken in 64 bits because a wide mask would overflow 32.
    return static_cast<uint8_t>(static_cast<uint64_t>((value & mask) >> shift) * 255u / maximum);
  }
};

void decodePlain(const ByteReader& file, const BmpHeader& header, const Palette& palette, Image& image) {
  // Rows are padded to a multiple of 4 bytes: five 24-bit pixels take 15 bytes, and (120 + 31) /
  // 32 * 4 gives 16.
  const int64_t rowBytes = ((static_cast<int64_t>(image.width) * header.bitCount + 31) / 32) * 4;
  const bool bitFields = header.compression == kCompressionBitFields;
  // Bit-field masks follow a 40-byte header; larger headers hold them.
  const size_t masksAt = kFileHeaderSize + 40;
  const MaskChannel red(bitFields ? file.u32(masksAt) : 0x00FF0000u);
  const MaskChannel green(bitFields ? file.u32(masksAt + 4) : 0x0000FF00u);
  const MaskChannel blue(bitFields ? file.u32(masksAt + 8) : 0x000000FFu);
  // A header under 56 bytes has no room for a fourth mask. The zero mask then makes each pixel
  // opaque below.
  const MaskChannel alpha(bitFields ? (header.headerSize >= 56 ? file.u32(masksAt + 12) : 0) : 0xFF000000u);
  bool anyAlpha = false;
  // Stops at the first pixel the file does not hold: the rest stays black.
  auto decodeRow = [&](int32_t y) {
    // Row y in file order goes to image row y; decodeBmp flips the result for top-down files.
    const size_t rowStart = header.pixelOffset + static_cast<size_t>(rowBytes) * static_cast<size_t>(y);
    for (int32_t x = 0; x < image.width; ++x) {
      if (header.bitCount <= 8) {
        if (!file.has(rowStart + static_cast<size_t>(x) * header.bitCount / 8, 1)) return false;
        putIndex(image, x, y, palette, indexAt(file, rowStart, x, header.bitCount));
        continue;
      }
      const size_t pixelBytes = header.bitCount / 8;
      const size_t at = rowStart + static_cast<size_t>(x) * pixelBytes;
      if (!file.has(at, pixelBytes)) return false;
      uint8_t* out = image.pixel(x, y);
      if (header.bitCount == 24) {
        out[0] = file.u8(at + 2);
        out[1] = file.u8(at + 1);
        out[2] = file.u8(at);
        continue;
      }
      const uint32_t value = file.u32(at);
      out[0] = red.from(value);
      out[1] = green.from(value);
      out[2] = blue.from(value);
      out[3] = alpha.maximum != 0 ? alpha.from(value) : 255;
      anyAlpha = anyAlpha || out[3] != 0;
    }
    return true;
  };
  for (int32_t y = 0; y < image.height && decodeRow(y); ++y) {
  }
  // Most 32-bit files leave the fourth byte 0 meaning "unused", not
  // "transparent": with no non-zero alpha anywhere the picture is opaque.
  if (image.type == kImageRgba && !anyAlpha) image.setAlpha(255);
}

// Run-length coding at 4 or 8 bits per pixel; rows from the bottom.
void decodeRunLength(const ByteReader& file, const BmpHeader& header, const Palette& palette, Image& image) {
  // The depth alone selects the 4-bit or 8-bit form of the run coding.
  const bool fourBits = header.bitCount == 4;
  ByteCursor cursor(file, header.pixelOffset);
  int32_t x = 0;
  int32_t y = 0;
  auto put = [&](uint32_t index) {
    // Pixels outside the picture are dropped, but x still advances, so an overlong run does not
    // wrap into the next row.
    if (x < image.width && y < image.height) putIndex(image, x, y, palette, index);
    ++x;
  };
  while (!cursor.atEnd() && y < image.height) {
    const uint8_t count = cursor.next();
    const uint8_t value = cursor.next();
    if (count > 0) {
      // At 4 bits a run alternates the two halves of the byte, high half first: count 5 with value
      // 0x12 gives 1, 2, 1, 2, 1.
      for (int i = 0; i < count; ++i) put(fourBits ? ((i & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of row
      x = 0;
      ++y;
      continue;
    }
    if (value == 1) break;  // end of bitmap
    if (value == 2) {       // delta: right by dx, up by dy rows
      x += cursor.next();
      y += cursor.next();
      continue;
    }
    // Values of 3 and up announce that many literal pixels. Five of them take 5 bytes at 8 bits,
    // or (5 + 1) / 2 = 3 bytes at 4 bits; both are odd, so one padding byte follows.
    const int byteCount = fourBits ? (value + 1) / 2 : value;
    uint8_t packed = 0;
    for (int i = 0; i < value; ++i) {
      if (!fourBits) {
        put(cursor.next());
        continue;
      }
      // A new byte is fetched on even positions only, and the odd position that follows uses its
      // low half.
      if ((i & 1) == 0) packed = cursor.next();
      put((i & 1) ? packed & 0x0F : packed >> 4);
    }
    if (byteCount & 1) cursor.next();  // absolute runs are padded to even length
  }
}

bool isGrey(const Colour& colour) { return colour.red == colour.green && colour.green == colour.blue; }

// A one-bit picture with two grey entries (black and white, mostly) is one
// channel of those greys; every other palette gives RGB.
uint32_t imageTypeFor(uint32_t bitCount, const Palette& palette) {
  switch (bitCount) {
    case 1: return isGrey(palette.entries[0]) && isGrey(palette.entries[1]) ? kImageGrey : kImageRgb;
    case 4:
    case 8:
    case 24: return kImageRgb;
    case 32: return kImageRgba;
    default: return 0;  // 16 bits and anything else
  }
}

}  // namespace

Image* decodeBmp(const uint8_t* bytes, size_t length, int32_t maxWidth, int32_t maxHeight) {
  if (bytes == nullptr) return nullptr;
  const ByteReader file(bytes, length);
  BmpHeader header;
  if (!readHeader(file, header)) return nullptr;
  Palette palette;
  readPalette(file, header, palette);
  // The palette must be read first, because its first two entries decide whether a one-bit picture
  // is grey.
  const uint32_t type = imageTypeFor(header.bitCount, palette);
  if (type == 0) return nullptr;
  const bool runLength = header.compression != kCompressionNone && (header.bitCount == 4 || header.bitCount == 8);
  const bool bitFields = header.compression == kCompressionBitFields && header.bitCount == 32;
  // Other compressed forms are refused, including bit fields at 24 bits.
  if (header.compression != kCompressionNone && !runLength && !bitFields) return nullptr;
  const bool topDown = header.height < 0;
  // The height is negated in 64 bits, so even the lowest 32-bit value has a positive counterpart.
  const int64_t height = topDown ? -header.height : header.height;
  // The range test comes before the casts to 32 bits and before any pixels are allocated.
  if (header.width <= 0 || header.width > kMaxImageSide || height <= 0 || height > kMaxImageSide) {
    logPrintf(kLogWarning, "BMP load, refused image size %lldx%lld.", static_cast<long long>(header.width),
              static_cast<long long>(height));
    return nullptr;
  }
  Image* image = newImage(type, static_cast<int32_t>(header.width), static_cast<int32_t>(height));
  if (image == nullptr) return nullptr;
  if (runLength) {
    decodeRunLength(file, header, palette, *image);
  } else {
    decodePlain(file, header, palette, *image);
  }
  // Both decoders put the first stored row at image row 0, which is the bottom row of an ordinary
  // file. A top-down file starts with its top row and has to be turned over to match.
  if (topDown) image->flipVertical();
  image->clearDirty();
  image->fitTo(maxWidth, maxHeight);
  return image;
}

}  // namespace quarix
