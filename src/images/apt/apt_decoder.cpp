// The APT1 reader: container, plane sets, base grids and the six levels.
#include <cstring>
#include <memory>
#include <new>

#include "images/apt/apt.h"
#include "images/apt/apt_bit_reader.h"
#include "images/apt/apt_format.h"
#include "images/apt/apt_lock.h"
#include "images/apt/apt_model_reader.h"
#include "images/apt/apt_plane_set.h"
#include "images/image.h"
#include "support/log.h"

namespace quarix {

namespace apt {
namespace {

constexpr char kBadPlaneCount[] = "Malformed stream: plane count does not match the set";
constexpr char kBadMode[] = "Malformed stream: plane set mode";
constexpr char kBadStep[] = "Malformed stream: quantiser step of 0";
constexpr char kBadTransform[] = "Malformed stream: transform coefficient out of range";
constexpr char kBadResidual[] = "Malformed stream: residual symbol out of range";

// Transform rows are unit vectors in units of 1/32768; anything far beyond
// that could only overflow the inverse transform.
constexpr int32_t kMaxTransformCoefficient = 1 << 20;

// The unique_ptr holds the padded buffer through every early return and exception in decodeStream.
// Only a successful decode of an unpadded picture gives the memory away.
struct FreeDeleter {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using PixelBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

// Residual symbols named by one flag symbol, for its two positions.
struct FlagSymbol {
  // Indexed by position, then by plane. The zero default means that the position takes its
  // prediction, so nothing needs filling in when no symbol was coded.
  std::array<std::array<uint32_t, 3>, 2> symbols{};
  std::array<bool, 2> flags{};
};

// The per-position path stores samples through a type of their own: a store
// through a plain byte may alias any object, so after each one the compiler
// would reload the bit reader's state, the coders and the tables. The
// buffer is read as bytes, which may alias the stored samples.
enum class Sample : uint8_t {};
inline void store(uint8_t* at, int32_t value) { *reinterpret_cast<Sample*>(at) = static_cast<Sample>(value); }

// One predictor's four taps and rounding term.
struct Taps {
  // The distances are in bytes and relative to the sample being predicted, so one set of taps
  // serves every plane of the pixel.
  std::ptrdiff_t a, b, c, d;
  int32_t round;
  int32_t predict(const uint8_t* at) const { return (at[a] + at[b] + at[c] + at[d] + round) >> 2; }
};

// Where one kind of position finds its neighbours and the four taps of
// each predictor, as byte distances from the position's byte in any plane.
// A missing E3 or E4 reads as the pair its mode falls back to.
struct PositionTaps {
  NeighbourOffsets neighbours;
  std::array<std::array<std::ptrdiff_t, 4>, 15> taps{};

  PositionTaps() = default;
  explicit PositionTaps(const NeighbourOffsets& offsets) : neighbours(offsets) {
    for (size_t mode = 0; mode < taps.size(); ++mode) {
      size_t source = mode;
      // Only the slots are swapped for a missing neighbour; of() still takes the rounding term
      // from the mode that was asked for.
      if (mode == 3 && !offsets.hasE3) source = 10;
      if (mode == 4 && !offsets.hasE4) source = 9;
      for (size_t i = 0; i < 4; ++i) taps[mode][i] = offsets.at[kPredictors[source].slots[i]];
    }
  }

  // The mode indexes the table unchecked and must be 0..14. The caller has to turn kModeChoice
  // into 1 or 2 first.
  Taps of(int32_t mode) const {
    const std::array<std::ptrdiff_t, 4>& t = taps[static_cast<size_t>(mode)];
    return {t[0], t[1], t[2], t[3], kPredictors[static_cast<size_t>(mode)].round};
  }
};

// Decodes one plane set in place in the interleaved padded buffer, going from the sparse base grid
// through ever finer levels. The buffer is also scratch space: until a centre is decoded, its
// plane 0 byte tells whether a pair symbol is present for it. Each level leaves these marks for
// the next finer one, so the levels cannot be reordered or run alone.
class PlaneSetDecoder {
public:
  PlaneSetDecoder(AptBitReader& bits, const PlaneBuffer& buffer) : bits_(bits), buffer_(buffer) {}

  // Prediction works on the coded samples, so the colour transform and the bilevel expansion may
  // only run after level 1 is complete. The final realign matches the flush that ends the writer's
  // encode(), which lets another set follow in the same stream.
  void decode(int32_t expectedPlanes) {
    readHeader(expectedPlanes);
    markLevelSixCells();
    decodeBaseGrids();
    for (int32_t level = kLevels; level >= 1; --level) decodeLevel(level);
    if (header_.mode == kModeDecorrelated) inverseColourTransform(buffer_, header_);
    if (header_.mode == kModeBilevel || header_.mode == kModeBilevelThree) expandBilevel(buffer_, header_);
    bits_.realign();
  }

private:
  // The fields come in the order of the encoder's writeHeader. A bad value throws before any
  // sample is decoded.
  void readHeader(int32_t expectedPlanes) {
    header_.planeCount = bits_.readByte();
    if (header_.planeCount != expectedPlanes) throw AptStreamError(kBadPlaneCount);
    header_.mode = bits_.readByte();
    const bool three = header_.planeCount == 3;
    // Plain fits any plane count, three modes need three planes, and kModeBilevel needs a single
    // one.
    const bool modeFits = header_.mode == kModePlain ||
                          (three && (header_.mode == kModeDecorrelated || header_.mode == kModeThreePlanes ||
                                     header_.mode == kModeBilevelThree)) ||
                          (!three && header_.mode == kModeBilevel);
    if (!modeFits) throw AptStreamError(kBadMode);
    if (header_.mode == kModeDecorrelated) {
      for (int32_t& m : header_.transform) {
        m = static_cast<int32_t>(bits_.readBigEndian32());
        // The bound is 32 times the unit length, since 32768 * 32 = 1 << 20.
        if (m > kMaxTransformCoefficient || m < -kMaxTransformCoefficient) throw AptStreamError(kBadTransform);
      }
    }
    for (uint8_t& step : header_.steps) {
      step = bits_.readByte();
      if (step == 0) throw AptStreamError(kBadStep);
    }
    for (int32_t p = 0; p < header_.planeCount; ++p) {
      header_.minimum[static_cast<size_t>(p)] = bits_.readByte();
      header_.maximum[static_cast<size_t>(p)] = bits_.readByte();
    }
    // These are the clamping limits for every rebuilt sample of the set, and hi also shapes the
    // level tables.
    header_.lo = bits_.readByte();
    header_.hi = bits_.readByte();
    bias_ = {};
  }

  // The index counts pixels of the padded grid, not bytes.
  uint8_t& at(int32_t plane, int32_t index) {
    return buffer_.plane(plane)[static_cast<std::ptrdiff_t>(index) * buffer_.bytesPerPixel];
  }

  // The coarsest level has no level above it to leave marks, so all its centres are marked here
  // and each of its pairs reads a symbol.
  void markLevelSixCells() {
    for (int32_t row = kBaseSpacing / 2; row < buffer_.paddedHeight; row += kBaseSpacing) {
      for (int32_t column = kBaseSpacing / 2; column < buffer_.paddedWidth; column += kBaseSpacing) {
        at(0, row * buffer_.paddedWidth + column) = 1;
      }
    }
  }

  void decodeBaseGrids() {
    const int32_t w = buffer_.paddedWidth;
    for (int32_t p = 0; p < header_.planeCount; ++p) {
      // The first coder is borrowed for the base samples and reads a new header for each plane.
      // decodeLevel reads headers for all coders again, so nothing carries over.
      CoderReader& coder = coders_[0];
      coder.readHeader(bits_);
      for (int32_t row = 0; row < buffer_.paddedHeight; row += kBaseSpacing) {
        for (int32_t column = 0; column < w; column += kBaseSpacing) {
          uint32_t prediction = 0;
          // The left base sample predicts; the first column takes the one above, and the top left
          // corner starts from 0.
          if (column > 0) {
            prediction = at(p, row * w + column - kBaseSpacing);
          } else if (row > 0) {
            prediction = at(p, (row - kBaseSpacing) * w);
          }
          // The sum wraps modulo 256: a prediction of 250 and a coded difference of 10 give 260,
          // stored as 4.
          at(p, row * w + column) = static_cast<uint8_t>(prediction + coder.read(bits_));
        }
      }
    }
  }

  // Reads one flag symbol and then the residuals it announces, position by position and plane by
  // plane within each, the order in which codeFlagSymbol writes them.
  FlagSymbol readFlagSymbol(int32_t flagCoder, int32_t residualCoder) {
    FlagSymbol result;
    uint32_t symbol = coders_[static_cast<size_t>(flagCoder)].read(bits_);
    if (header_.planeCount == 3) {
      // Bits 0 and 1 are the flags, and bit 2 + 2 * plane + position announces a residual. Symbol
      // 0x25 flags the first position and announces plane 0 of the first and plane 1 of the
      // second.
      result.flags = {(symbol & 1u) != 0, (symbol & 2u) != 0};
#pragma GCC unroll 2
      for (int32_t position = 0; position < 2; ++position) {
#pragma GCC unroll 3
        for (int32_t p = 0; p < 3; ++p) {
          if ((symbol >> (2 + 2 * p + position)) & 1u) {
            result.symbols[static_cast<size_t>(position)][static_cast<size_t>(p)] =
                coders_[static_cast<size_t>(residualCoder + p)].read(bits_);
          }
        }
      }
      return result;
    }
    // Mirrored symbols share a code: 0x34 has residual 1 at the first position, 0x31 has it at the
    // second, and the raw bit after the code picks one. The same holds for 0x38 and 0x32 with
    // residual 2.
    if (symbol == 0x34 && bits_.readBit() != 0) symbol = 0x31;
    if (symbol == 0x38 && bits_.readBit() != 0) symbol = 0x32;
    result.flags = {(symbol & 0x20u) != 0, (symbol & 0x10u) != 0};
    for (int32_t position = 0; position < 2; ++position) {
      // Fields 0 to 2 are the residual symbol itself, and 3 means that it follows from the
      // residual coder. In 0x2E the first position reads its symbol and the second has 2 directly.
      const uint32_t field = (symbol >> (position == 0 ? 2 : 0)) & 3u;
      result.symbols[static_cast<size_t>(position)][0] =
          field == 3 ? coders_[static_cast<size_t>(residualCoder)].read(bits_) : field;
    }
    return result;
  }

  // The value of a position from its nonzero residual symbol.
  int32_t dequantise(int32_t plane, uint32_t symbol, int32_t prediction, const LevelTable& table) {
    const int32_t n = table.bins;
    const auto s = static_cast<int32_t>(symbol);
    // Undoes the folding of the index: odd symbols count up from 1 and even ones count down from
    // n. With n = 20, symbol 3 gives 2 and symbol 4 gives 18.
    int32_t k = select((s & 1) != 0, (s + 1) >> 1, n - (s >> 1));
    SignBias& bias = bias_[static_cast<size_t>(plane)];
    // The encoder mirrors the index under the same condition, so both sides must have counted the
    // same residuals up to this point.
    if (bias.flipped(prediction)) k = n - k;
    // An index above what this prediction leaves room for stands for a negative one: 18 with n =
    // 20 and a limit of 10 becomes -2.
    k = select(k > table.limit[static_cast<size_t>(prediction)], k - n, k);
    // A symbol too large for the table folds to an index outside -n..n and must not reach valueOf.
    if (k < -n || k > n) throw AptStreamError(kBadResidual);
    const int32_t r = table.valueOf(k);
    bias.count(prediction, r);
    return clampTo(prediction + r, header_.lo, header_.hi);
  }

  // Decodes one position in every plane of the set; `pixel` is the
  // position's first byte in the interleaved buffer. Inner positions have
  // both extended neighbours. What the stores to the buffer could alias
  // (taps, plane offsets) is copied to locals first.
  template <bool kInner>
  [[gnu::always_inline]] void decodePosition(uint8_t* pixel, const PositionTaps& taps,
                                             const std::array<uint32_t, 3>& symbols, const LevelTable& table) {
    const std::ptrdiff_t offset1 = buffer_.offsets[1], offset2 = buffer_.offsets[2];
    const bool three = header_.planeCount == 3;
    uint8_t* first = pixel + buffer_.offsets[0];
    const NeighbourOffsets& o = taps.neighbours;
    Neighbourhood n;
    n.v[Neighbourhood::kN1] = first[o.at[Neighbourhood::kN1]];
    n.v[Neighbourhood::kN2] = first[o.at[Neighbourhood::kN2]];
    n.v[Neighbourhood::kN3] = first[o.at[Neighbourhood::kN3]];
    n.v[Neighbourhood::kN4] = first[o.at[Neighbourhood::kN4]];
    // Only plane 0's rebuilt neighbours choose the mode, so the reader can derive it without side
    // information except for the choice bit.
    int32_t mode = tableMode(n, table.threshold);
    // The choice bit comes after the flag symbol that covers this position, and must be consumed
    // even when all residuals are zero.
    if (mode == kModeChoice) mode = bits_.readBit() != 0 ? 1 : 2;
    Taps predictor = taps.of(mode);
    const int32_t prediction = predictor.predict(first);
    // With a single plane the other two symbols stay 0, so this test holds for both kinds of set.
    if ((symbols[0] | symbols[1] | symbols[2]) == 0) {
      // Every plane takes its prediction: the mode stays as it is.
      store(first, prediction);
      if (!three) return;
      store(pixel + offset1, predictor.predict(pixel + offset1));
      store(pixel + offset2, predictor.predict(pixel + offset2));
      return;
    }
    const int32_t value = symbols[0] == 0 ? prediction : dequantise(0, symbols[0], prediction, table);
    if (!three) {
      store(first, value);
      return;
    }
    // The mode is refined only if plane 0 really moved away from its prediction. Clamping can
    // bring a nonzero residual back to it, and the encoder makes the same comparison.
    if (value != prediction) {
      if constexpr (kInner) {
        n.v[Neighbourhood::kE3] = first[o.at[Neighbourhood::kE3]];
        n.v[Neighbourhood::kE4] = first[o.at[Neighbourhood::kE4]];
      } else {
        // A missing extended neighbour is replaced by the average of two direct ones.
        n.v[Neighbourhood::kE3] = o.hasE3 ? first[o.at[Neighbourhood::kE3]] : (n.n1() + n.n2()) >> 1;
        n.v[Neighbourhood::kE4] = o.hasE4 ? first[o.at[Neighbourhood::kE4]] : (n.n1() + n.n4()) >> 1;
      }
      const int32_t updated = updatedMode(mode, prediction, value, n);
      if (updated != mode) predictor = taps.of(updated);
    }
    store(first, value);
    // Planes 1 and 2 follow plane 0's final mode.
    const auto decodePlane = [&](int32_t plane, std::ptrdiff_t offset) {
      uint8_t* at = pixel + offset;
      const int32_t planePrediction = predictor.predict(at);
      const uint32_t symbol = symbols[static_cast<size_t>(plane)];
      store(at, symbol == 0 ? planePrediction : dequantise(plane, symbol, planePrediction, table));
    };
    decodePlane(1, offset1);
    decodePlane(2, offset2);
  }

  // The flag symbols still owed to the second cell of a pair.
  struct RowState {
    FlagSymbol pair;
    int32_t cellIndex = 0;
  };

  // One cell: its centre, then the top and left edge positions. Inner
  // cells (away from every edge of the padded grid) take the neighbour
  // distances of the level; the others work theirs out.
  template <bool kInner>
  void decodeCell(int32_t h, int32_t u, int32_t level, RowState& state) {
    const int32_t half = 1 << (level - 1);
    const int32_t w = buffer_.paddedWidth;
    const Cell cell = cellAt(h, u, half, w, buffer_.paddedHeight);
    // Cells of a row are taken in twos. The first reads the symbol for both centres, and the
    // second uses what is left in state.
    const int32_t slot = state.cellIndex++ & 1;
    const int32_t centre = h * w + u;
    uint8_t* const pixels = buffer_.pixels;
    const int32_t stride = buffer_.bytesPerPixel;
    if (slot == 0) {
      state.pair = FlagSymbol{};
      // The mark must be read before decodePosition overwrites the centre. When it is 0 the pair
      // stays cleared: both centres take their predictions, and neither cell reads an edge symbol.
      if (pixels[static_cast<std::ptrdiff_t>(centre) * stride + buffer_.offsets[0]] != 0) {
        state.pair = readFlagSymbol(kCoderPairFlags, kCoderCentre);
      }
    }
    PositionTaps edgeTaps;
    const auto tapsOf = [&](PositionKind kind) -> const PositionTaps& {
      if constexpr (kInner) {
        return innerTaps_[static_cast<size_t>(kind)];
      } else {
        // One local object serves all three positions, so a returned reference holds only until
        // the next call of tapsOf.
        edgeTaps = PositionTaps(cell.offsets(kind, stride));
        return edgeTaps;
      }
    };
    const auto pixelAt = [&](int32_t index) { return pixels + static_cast<std::ptrdiff_t>(index) * stride; };
    decodePosition<kInner>(pixelAt(centre), tapsOf(PositionKind::centre), state.pair.symbols[static_cast<size_t>(slot)],
                   centreTable_);
    FlagSymbol edges;
    // Without the flag both edge residuals are zero, and the marks below become 0 too, which
    // silences the whole subtree.
    if (state.pair.flags[static_cast<size_t>(slot)]) edges = readFlagSymbol(kCoderCellFlags, kCoderEdge);
    if (level >= 2) {
      const int32_t quarter = half / 2;
      // Marks the first child centre of the upper and of the lower pair. At level 3, centre (4, 4)
      // marks (2, 2) and (6, 2), whose partners are (2, 6) and (6, 6). The next level overwrites
      // these bytes with samples.
      store(pixelAt(centre - quarter * w - quarter) + buffer_.offsets[0], edges.flags[0] ? 1 : 0);
      store(pixelAt(centre + quarter * w - quarter) + buffer_.offsets[0], edges.flags[1] ? 1 : 0);
    }
    decodePosition<kInner>(pixelAt(centre - half * w), tapsOf(PositionKind::top), edges.symbols[0], edgeTable_);
    decodePosition<kInner>(pixelAt(centre - half), tapsOf(PositionKind::left), edges.symbols[1], edgeTable_);
  }

  void decodeLevel(int32_t level) {
    const int32_t g = 1 << level;
    const int32_t half = g / 2;
    const int32_t w = buffer_.paddedWidth;
    const int32_t height = buffer_.paddedHeight;
    // All coder headers stand together in front of the level's symbols, in array order, even for
    // coders the level hardly uses.
    for (CoderReader& coder : coders_) coder.readHeader(bits_);
    const int32_t stepA = header_.steps[static_cast<size_t>(centreStepIndex(level))];
    const int32_t stepB = header_.steps[static_cast<size_t>(edgeStepIndex(level))];
    buildLevelTable(centreTable_, stepA, header_.hi);
    buildLevelTable(edgeTable_, stepB, header_.hi);
    const std::array<NeighbourOffsets, 3> inner = innerOffsets(half, w, buffer_.bytesPerPixel);
    for (size_t kind = 0; kind < inner.size(); ++kind) innerTaps_[kind] = PositionTaps(inner[kind]);

    for (int32_t h = half; h < height; h += g) {
      // A new state for each row means that pairs never span two rows.
      RowState state;
      if (h == half || h + half == height) {
        for (int32_t u = half; u < w; u += g) decodeCell<false>(h, u, level, state);
        continue;
      }
      decodeCell<false>(h, half, level, state);
      // The first and last cells are decoded outside this loop, so a row needs at least two cells;
      // pairing needs an even number of them.
      for (int32_t u = half + g; u + half < w; u += g) decodeCell<true>(h, u, level, state);
      decodeCell<false>(h, w - half, level, state);
    }
  }

  AptBitReader& bits_;
  // A copy of the description only; the pixels belong to the caller.
  PlaneBuffer buffer_;
  PlaneSetHeader header_;
  // One per plane, kept across all levels of the set.
  std::array<SignBias, 3> bias_{};
  std::array<CoderReader, kCoderCount> coders_{};
  LevelTable centreTable_;
  LevelTable edgeTable_;
  // Indexed by PositionKind and rebuilt for each level, because the distances scale with the cell
  // size.
  std::array<PositionTaps, 3> innerTaps_{};
};

struct FormatLayout {
  uint32_t format;
  uint32_t imageType;
  int32_t bytesPerPixel;
};

constexpr FormatLayout kFormats[] = {
    {kFormatAlpha, kImageGrey, 1},
    {kFormatRgb, kImageRgb, 3},
    {kFormatRgba, kImageRgba, 4},
    {kFormatLuminance, kImageGrey, 1},
};

// Refused headers return null, while errors found inside the plane sets are thrown as
// AptStreamError and caught in aptDecode.
Image* decodeStream(AptBitReader& bits, float* quality) {
  if (bits.readBigEndian32() != kMagic) return nullptr;
  const uint32_t format = bits.readBigEndian32();
  bits.readByte();  // bits per sample: always 8
  const uint8_t qualityByte = bits.readByte();
  const uint32_t height = bits.readBigEndian32();
  const uint32_t width = bits.readBigEndian32();
  // Set before the format and size checks, so the caller may receive a quality together with a
  // null image.
  if (quality != nullptr) *quality = static_cast<float>(qualityByte) / 100.0f;

  const FormatLayout* layout = nullptr;
  for (const FormatLayout& entry : kFormats) {
    if (entry.format == format) layout = &entry;
  }
  if (layout == nullptr) {
    logPrintf(kLogWarning, "aptDecode: unsupported pixel format 0x%X", format);
    return nullptr;
  }
  // Compared while still unsigned, so a value above the int32_t range cannot turn negative and
  // slip under the limit.
  if (width == 0 || height == 0 || width > static_cast<uint32_t>(kMaxImageSide) ||
      height > static_cast<uint32_t>(kMaxImageSide)) {
    logPrintf(kLogWarning, "aptDecode: refused image size %ux%u (at most %dx%d)", width, height, kMaxImageSide,
              kMaxImageSide);
    return nullptr;
  }

  PlaneBuffer buffer;
  buffer.width = static_cast<int32_t>(width);
  buffer.height = static_cast<int32_t>(height);
  buffer.paddedWidth = paddedWidth(buffer.width);
  buffer.paddedHeight = paddedHeight(buffer.height);
  buffer.bytesPerPixel = layout->bytesPerPixel;
  const int64_t byteCount =
      static_cast<int64_t>(buffer.paddedWidth) * buffer.paddedHeight * buffer.bytesPerPixel;
  PixelBuffer pixels(allocateImagePixels(byteCount));
  if (!pixels) {
    logPrintf(kLogWarning, "aptDecode: out of memory for %ux%u", width, height);
    return nullptr;
  }
  buffer.pixels = pixels.get();

  if (layout->bytesPerPixel == 1) {
    buffer.offsets = {0, 0, 0};
    PlaneSetDecoder(bits, buffer).decode(1);
  } else {
    // Plane 0 is the pixel's byte 1, and it steers the modes of the other two. The encoder has to
    // use the same order.
    buffer.offsets = {1, 0, 2};
    PlaneSetDecoder(bits, buffer).decode(3);
    if (layout->bytesPerPixel == 4) {
      // The fourth byte is a one-plane set of its own. The unused offsets are filled as well,
      // because decodePosition loads them for any set.
      buffer.offsets = {3, 3, 3};
      PlaneSetDecoder(bits, buffer).decode(1);
    }
  }

  // Without padding the decoded buffer already has the image's layout and is handed over instead
  // of being copied.
  if (buffer.paddedWidth == buffer.width && buffer.paddedHeight == buffer.height) {
    auto* image = new Image(layout->imageType, buffer.width, buffer.height, pixels.release());
    image->ownsPixels = true;
    return image;
  }
  Image* image = newImage(layout->imageType, buffer.width, buffer.height);
  if (image == nullptr) return nullptr;
  const int64_t rowBytes = image->rowBytes();
  for (int32_t row = 0; row < buffer.height; ++row) {
    // Drops the padding at the right and below; the padded buffer is freed on return.
    std::memcpy(image->row(row), buffer.pixels + static_cast<int64_t>(row) * buffer.paddedWidth * buffer.bytesPerPixel,
                static_cast<size_t>(rowBytes));
  }
  return image;
}

}  // namespace
}  // namespace apt

// The lock is held for the whole decode. Malformed data and lack of memory are logged and give
// null.
Image* aptDecode(const uint8_t* bytes, size_t length, float* quality) {
  if (bytes == nullptr) return nullptr;
  apt::CodecLock lock;
  apt::AptBitReader bits(bytes, length);
  try {
    return apt::decodeStream(bits, quality);
  } catch (const apt::AptStreamError& error) {
    logPrintf(kLogWarning, "An exception occurred %s", error.text());
  } catch (const std::bad_alloc&) {
    logPrintf(kLogWarning, "An exception occurred %s", "out of memory");
  }
  return nullptr;
}

}  // namespace quarix
