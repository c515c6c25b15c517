// The APT1 reader on streams built here bit by bit: flat planes (whose
// every level codes nothing but its eight empty coder headers), and the
// same streams cut short or with one header field broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "images/apt/apt.h"
#include "images/image.h"

namespace quarix {
namespace {

class BitPacker {
public:
  void put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (used_ % 8));
      ++used_;
    }
  }
  void put32(uint32_t value) { put(value, 32); }
  void align() { used_ = (used_ + 7) / 8 * 8; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
  std::vector<uint8_t> bytes_;
  int used_ = 0;
};

// An empty coder: no run mode, fixed-width symbols of 0 bits.
void putEmptyCoder(BitPacker& bits) {
  bits.put(0, 1);  // run mode off
  bits.put(0, 1);  // model A not coded
  bits.put(0, 4);  // w = 0
}

// One plane set of flat planes (values in coding order) on a padded grid.
void putFlatSet(BitPacker& bits, const std::vector<uint8_t>& values, int paddedWidth, int paddedHeight,
                int mode) {
  const auto planes = static_cast<uint32_t>(values.size());
  bits.put(planes, 8);
  bits.put(static_cast<uint32_t>(mode), 8);
  for (int i = 0; i < 12; ++i) bits.put(1, 8);  // every step 1
  uint8_t lo = 255, hi = 0;
  for (uint8_t v : values) {
    bits.put(v, 8);
    bits.put(v, 8);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bits.put(lo, 8);
  bits.put(hi, 8);
  const int basePositions = (paddedWidth / 64) * (paddedHeight / 64);
  for (uint8_t v : values) {
    bits.put(0, 1);  // run mode off
    bits.put(0, 1);  // model A not coded
    bits.put(8, 4);  // w = 8
    bits.put(v, 8);  // the first base value, predicted from 0
    for (int i = 1; i < basePositions; ++i) bits.put(0, 8);  // then no differences
  }
  for (int level = 6; level >= 1; --level) {
    for (int coder = 0; coder < 8; ++coder) putEmptyCoder(bits);
  }
  bits.align();
}

std::vector<uint8_t> flatStream(uint32_t format, int width, int height, const std::vector<std::vector<uint8_t>>& sets,
                                int mode = 0) {
  BitPacker bits;
  bits.put32(0x41505431);
  bits.put32(format);
  bits.put(8, 8);
  bits.put(100, 8);
  bits.put32(static_cast<uint32_t>(height));
  bits.put32(static_cast<uint32_t>(width));
  const int paddedWidth = (width + 127) / 128 * 128;
  const int paddedHeight = (height + 63) / 64 * 64;
  for (const auto& set : sets) putFlatSet(bits, set, paddedWidth, paddedHeight, set.size() == 3 ? (mode == 0 ? 2 : mode) : mode);
  return bits.bytes();
}

std::unique_ptr<Image> decode(const std::vector<uint8_t>& bytes, float* quality = nullptr) {
  return std::unique_ptr<Image>(aptDecode(bytes.data(), bytes.size(), quality));
}

TEST(AptDecoder, FlatPlaneOfOneTileStatesItsBytes) {
  const std::vector<uint8_t> bytes = flatStream(0x1906, 128, 64, {{77}});
  // 18 container bytes, 18 set header bytes, then 310 bits: the base grid
  // (6 header bits and two 8-bit symbols) and 6 levels x 8 coders x 6 bits.
  ASSERT_EQ(bytes.size(), 18u + 18u + 39u);
  EXPECT_EQ(bytes[36], 0x21);  // 0 0 1000 (no run mode, fixed width 8), then 01 of 77 (0100 1101)
  EXPECT_EQ(bytes[37], 0x34);  // 001101, then the first two bits of the next base difference
  float quality = 0;
  auto image = decode(bytes, &quality);
  ASSERT_NE(image, nullptr);
  EXPECT_FLOAT_EQ(quality, 1.0f);
  EXPECT_EQ(image->type, kImageGrey);
  EXPECT_EQ(image->width, 128);
  EXPECT_EQ(image->height, 64);
  for (int64_t i = 0; i < image->byteSize; ++i) ASSERT_EQ(image->pixels[i], 77) << "at byte " << i;
}

TEST(AptDecoder, FlatPicturesOfEveryFormatAndPaddedSize) {
  struct Case {
    uint32_t format;
    int width, height;
    std::vector<std::vector<uint8_t>> sets;
    uint32_t type;
    std::vector<uint8_t> pixel;  // in the image's channel order
  };
  const Case cases[] = {
      {0x1906, 1, 1, {{200}}, kImageGrey, {200}},
      {0x1909, 129, 65, {{9}}, kImageGrey, {9}},
      {0x1907, 300, 200, {{20, 10, 30}}, kImageRgb, {10, 20, 30}},
      // The alpha set starts at the byte after the colour set's last one.
      {0x1908, 127, 63, {{20, 10, 30}, {40}}, kImageRgba, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    auto image = decode(flatStream(c.format, c.width, c.height, c.sets));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, c.type);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    for (int64_t i = 0; i < image->byteSize; ++i) {
      ASSERT_EQ(image->pixels[i], c.pixel[static_cast<size_t>(i % image->bytesPerPixel)]) << "at byte " << i;
    }
  }
}

TEST(AptDecoder, BilevelSetsExpandToTheStoredRange) {
  // Coded values 1 and a stored range of 1..1 would be trivial: store 0/1
  // coded with the header range 30..220 instead.
  std::vector<uint8_t> bytes = flatStream(0x1906, 128, 64, {{1}}, 3);
  bytes[18 + 14] = 30;   // minimum
  bytes[18 + 15] = 220;  // maximum
  auto image = decode(bytes);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixels[0], 220);
}

TEST(AptDecoder, EveryTruncationIsRefused) {
  const std::vector<uint8_t> whole = flatStream(0x1908, 128, 64, {{20, 10, 30}, {40}});
  for (size_t length = 0; length < whole.size(); ++length) {
    std::unique_ptr<Image> image(aptDecode(whole.data(), length, nullptr));
    EXPECT_EQ(image, nullptr) << "cut at " << length << " of " << whole.size();
  }
}

TEST(AptDecoder, MalformedStreamsAreRefused) {
  const std::vector<uint8_t> good = flatStream(0x1906, 128, 64, {{77}});
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> replacement;
  };
  const Case cases[] = {
      {"wrong magic", 0, {'A', 'P', 'T', '2'}},
      {"unknown format", 4, {0x00, 0x00, 0x12, 0x34}},
      {"height 0", 10, {0, 0, 0, 0}},
      {"width beyond the size cap", 14, {0x7F, 0xFF, 0xFF, 0xFF}},
      {"plane count 3 for one plane", 18, {3}},
      {"mode above 4", 19, {5}},
      {"decorrelated mode for one plane", 19, {1}},
      {"step of 0", 20, {0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    std::copy(c.replacement.begin(), c.replacement.end(), bytes.begin() + static_cast<ptrdiff_t>(c.offset));
    EXPECT_EQ(decode(bytes), nullptr) << c.what;
  }
  EXPECT_NE(decode(good), nullptr);

  // The base coder's header starts at bit 288 (byte 36).
  struct ModelCase {
    const char* what;
    std::vector<std::pair<uint32_t, int>> fields;  // value, bit count
  };
  const ModelCase models[] = {
      {"code length above 12", {{0, 1}, {1, 1}, {13, 4}}},
      {"symbol width above 8", {{0, 1}, {0, 1}, {9, 4}}},
      // L = 2, explicit, w = 8, one code of each length: code 11 is unused.
      {"incomplete Huffman table", {{0, 1}, {1, 1}, {2, 4}, {0, 1}, {8, 4}, {1, 8}, {1, 8}}},
      // L = 1, explicit, w = 8, three codes of length 1.
      {"oversubscribed Huffman table", {{0, 1}, {1, 1}, {1, 4}, {0, 1}, {8, 4}, {3, 8}}},
  };
  for (const ModelCase& c : models) {
    std::vector<uint8_t> bytes = good;
    size_t bit = 288;
    for (const auto& [value, count] : c.fields) {
      for (int i = count - 1; i >= 0; --i, ++bit) {
        const auto mask = static_cast<uint8_t>(0x80u >> (bit % 8));
        if ((value >> i) & 1u) {
          bytes[bit / 8] |= mask;
        } else {
          bytes[bit / 8] &= static_cast<uint8_t>(~mask);
        }
      }
    }
    EXPECT_EQ(decode(bytes), nullptr) << c.what;
  }
}

}  // namespace
}  // namespace quarix
