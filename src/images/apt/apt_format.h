#pragma once
// Facts of the APT1 stream that the decoder and the encoder must share
// exactly: the padded grid, the step schedule's tables, the neighbours of
// each position kind, the predictor modes and the mode update. Any drift
// between the two sides here would desynchronise every later pixel.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarix::apt {

inline constexpr uint32_t kMagic = 0x41505431;  // "APT1"
inline constexpr uint32_t kFormatAlpha = 0x1906;
inline constexpr uint32_t kFormatRgb = 0x1907;
inline constexpr uint32_t kFormatRgba = 0x1908;
inline constexpr uint32_t kFormatLuminance = 0x1909;  // accepted on reading only
inline constexpr int32_t kContainerHeaderBytes = 18;

inline constexpr int32_t kTileWidth = 128;
inline constexpr int32_t kTileHeight = 64;
inline constexpr int32_t kBaseSpacing = 64;
inline constexpr int32_t kLevels = 6;
inline constexpr int32_t kStepCount = 12;
inline constexpr int32_t kCoderCount = 8;
inline constexpr int32_t kMaxCodeLength = 12;
inline constexpr int32_t kTransformOne = 32768;  // transform coefficients are in units of 1/32768

enum SetMode : uint8_t {
  kModePlain = 0,
  kModeDecorrelated = 1,
  kModeThreePlanes = 2,
  kModeBilevel = 3,
  kModeBilevelThree = 4,
};

// Coder roles inside one plane set.
inline constexpr int32_t kCoderCentre = 0;  // + plane; coder 0 also codes the base grids
inline constexpr int32_t kCoderPairFlags = 3;
inline constexpr int32_t kCoderEdge = 4;  // + plane
inline constexpr int32_t kCoderCellFlags = 7;

inline constexpr int32_t paddedWidth(int32_t width) { return (width + kTileWidth - 1) / kTileWidth * kTileWidth; }
inline constexpr int32_t paddedHeight(int32_t height) {
  return (height + kTileHeight - 1) / kTileHeight * kTileHeight;
}

// The predictor mode chosen from the order of the four cycle neighbours.
inline constexpr std::array<uint8_t, 81> kModeTable = {
    0, 0, 7,  0, 0,  1,  10, 1,  1,  0, 0,  12, 0, 0,  12, 2, 3,  8,  9, 11, 6,  2, 14, 12, 2, 2, 8,
    0, 0, 2,  0, 0,  4,  11, 11, 1,  0, 0,  13, 0, 5,  0,  13, 0, 0,  1, 11, 11, 4, 0,  0,  2, 0, 0,
    8, 2, 2,  12, 12, 2, 6,  11, 9,  8, 3,  2,  12, 0, 0, 12, 0, 0,  1, 1,  10, 1, 0,  0,  7, 0, 0};

inline constexpr int32_t kModeChoice = 6;  // decided by a raw bit: 1 gives mode 1, 0 mode 2

// The step bytes of level a (6..1): centre step A and edge step B.
inline constexpr int32_t centreStepIndex(int32_t level) { return 2 * (kLevels - level); }
inline constexpr int32_t edgeStepIndex(int32_t level) { return 2 * (kLevels - level) + 1; }

// Quantiser bins and limits of one step, rebuilt for every level.
struct LevelTable {
  int32_t step = 1;
  int32_t bins = 1;  // n: the number of residual indices
  int32_t threshold = 1;
  std::array<int32_t, 513> reconstruction{};  // D[k] at index k + 256, k in -n..n
  std::array<int32_t, 256> limit{};           // Lim[p]

  int32_t valueOf(int32_t k) const { return reconstruction[static_cast<size_t>(k + 256)]; }
};

inline int32_t flatThreshold(int32_t step, int32_t hi) {
  int32_t t = 2 * step + 5;
  if (t > 16) t = 16 + (t - 16) / 2;
  if (t > 32) t = 32 + (t - 32) / 8;
  if (t < 8) t = 1;
  return t < hi ? t : hi;
}

inline void buildLevelTable(LevelTable& table, int32_t step, int32_t hi) {
  table.step = step;
  table.bins = hi / step + 1;
  table.threshold = flatThreshold(step, hi);
  table.reconstruction.fill(0);
  const int32_t centre = step + (step - 1) / 2;
  for (int32_t k = 1; k <= table.bins; ++k) {
    table.reconstruction[static_cast<size_t>(256 + k)] = centre + (k - 1) * step;
    table.reconstruction[static_cast<size_t>(256 - k)] = -(centre + (k - 1) * step);
  }
  for (int32_t p = 0; p < 256; ++p) table.limit[static_cast<size_t>(p)] = (hi - p) / step;
}

// The six neighbour values of a position, read from one plane. A missing
// extended neighbour holds what its mode falls back to: (N1 + N2) / 2 for
// E3 and (N1 + N4) / 2 for E4. Those are the predictions of modes 10 and 9,
// which the mode update tries before E3 and E4, so a substitute never wins
// it and no flag is needed.
struct Neighbourhood {
  enum Slot : uint8_t { kN1, kN2, kN3, kN4, kE3, kE4, kSlots };
  std::array<int32_t, kSlots> v{};

  int32_t n1() const { return v[kN1]; }
  int32_t n2() const { return v[kN2]; }
  int32_t n3() const { return v[kN3]; }
  int32_t n4() const { return v[kN4]; }
  int32_t e3() const { return v[kE3]; }
  int32_t e4() const { return v[kE4]; }
};

// Pixel indices (row * W + column) of a position's neighbours; -1 where an
// extended neighbour is not available.
struct NeighbourIndices {
  int32_t n1, n2, n3, n4, e3, e4;
};

// The same neighbours as byte distances from the position's own byte (by
// slot), for reading any plane of an interleaved buffer.
struct NeighbourOffsets {
  std::array<std::ptrdiff_t, Neighbourhood::kSlots> at{};
  bool hasE3 = false, hasE4 = false;
};

inline NeighbourOffsets offsetsFrom(const NeighbourIndices& at, int32_t position, int32_t stride) {
  auto distance = [&](int32_t index) { return static_cast<std::ptrdiff_t>(index - position) * stride; };
  NeighbourOffsets o;
  o.hasE3 = at.e3 >= 0;
  o.hasE4 = at.e4 >= 0;
  o.at = {distance(at.n1), distance(at.n2), distance(at.n3), distance(at.n4), o.hasE3 ? distance(at.e3) : 0,
          o.hasE4 ? distance(at.e4) : 0};
  return o;
}

enum class PositionKind { centre, top, left };

// The geometry of one cell of a level: its centre (h, u) and which edges
// of the padded grid it touches.
struct Cell {
  int32_t h, u, half, g, width;
  bool topRow, leftColumn, rightEdge, bottomEdge;

  int32_t at(int32_t row, int32_t column) const { return row * width + column; }
  int32_t rowBelow() const { return bottomEdge ? h - half : h + half; }
  int32_t columnRight() const { return rightEdge ? u - half : u + half; }
  int32_t topRight() const { return at(h - half, columnRight()); }
  int32_t bottomRight() const { return at(rowBelow(), columnRight()); }
  int32_t bottomLeft() const { return at(rowBelow(), u - half); }

  NeighbourIndices neighbours(PositionKind kind) const {
    const int32_t corner = at(h - half, u - half);
    switch (kind) {
      case PositionKind::centre:
        return {corner, rightEdge ? corner : at(h - half, u + half), bottomRight(), bottomLeft(),
                (topRow || rightEdge) ? -1 : at(h - g, u), (leftColumn || bottomEdge) ? -1 : at(h, u - g)};
      case PositionKind::top:
        return {corner,
                topRow ? corner : at(h - g, u),
                topRight(),
                at(h, u),
                (leftColumn || topRow) ? -1 : at(h - g, u - half),
                (rightEdge || topRow) ? -1 : at(h - g, u + half)};
      case PositionKind::left:
        return {leftColumn ? corner : at(h, u - g),
                corner,
                at(h, u),
                bottomLeft(),
                (leftColumn || topRow) ? -1 : at(h - half, u - g),
                (rightEdge || topRow) ? -1 : at(h - half, u)};
    }
    return {};
  }

  bool inner() const { return !(topRow || leftColumn || rightEdge || bottomEdge); }
  NeighbourOffsets offsets(PositionKind kind, int32_t stride) const {
    return offsetsFrom(neighbours(kind), position(kind), stride);
  }

  int32_t position(PositionKind kind) const {
    switch (kind) {
      case PositionKind::centre: return at(h, u);
      case PositionKind::top: return at(h - half, u);
      case PositionKind::left: return at(h, u - half);
    }
    return 0;
  }
};

inline Cell cellAt(int32_t h, int32_t u, int32_t half, int32_t width, int32_t height) {
  return {h, u, half, 2 * half, width, h == half, u == half, u + half == width, h + half == height};
}

// The neighbour distances by position kind, the same for every inner cell
// of a level: any cell marked as touching no edge gives them.
inline std::array<NeighbourOffsets, 3> innerOffsets(int32_t half, int32_t width, int32_t stride) {
  const Cell inner{3 * half, 3 * half, half, 2 * half, width, false, false, false, false};
  return {inner.offsets(PositionKind::centre, stride), inner.offsets(PositionKind::top, stride),
          inner.offsets(PositionKind::left, stride)};
}

// Reads the neighbourhood of the position whose byte (in one plane) is at
// `position`.
inline Neighbourhood readNeighbourhood(const uint8_t* position, const NeighbourOffsets& o) {
  Neighbourhood n;
  for (size_t slot = Neighbourhood::kN1; slot <= Neighbourhood::kN4; ++slot) n.v[slot] = position[o.at[slot]];
  n.v[Neighbourhood::kE3] = o.hasE3 ? position[o.at[Neighbourhood::kE3]] : (n.n1() + n.n2()) >> 1;
  n.v[Neighbourhood::kE4] = o.hasE4 ? position[o.at[Neighbourhood::kE4]] : (n.n1() + n.n4()) >> 1;
  return n;
}

// a when the condition holds, else b, by arithmetic: the conditions of the
// per-position path follow the picture, so branches on them mispredict.
inline int32_t select(bool condition, int32_t a, int32_t b) { return b ^ ((a ^ b) & -static_cast<int32_t>(condition)); }
inline int32_t smaller(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t larger(int32_t a, int32_t b) { return a > b ? a : b; }

// 2 for a < b, 1 for a == b, 0 for a > b: one load by b - a.
inline constexpr std::array<uint8_t, 511> kOrderCodes = [] {
  std::array<uint8_t, 511> codes{};
  for (int32_t difference = -255; difference <= 255; ++difference) {
    codes[static_cast<size_t>(difference + 255)] = difference > 0 ? 2 : (difference == 0 ? 1 : 0);
  }
  return codes;
}();
inline int32_t compareCode(int32_t a, int32_t b) { return kOrderCodes[static_cast<size_t>(b - a + 255)]; }

// Plane 0's mode from the table and the flat rule (before mode 6's raw bit).
inline int32_t tableMode(const Neighbourhood& n, int32_t threshold) {
  const int32_t index = 27 * compareCode(n.n1(), n.n2()) + 9 * compareCode(n.n2(), n.n3()) +
                        3 * compareCode(n.n3(), n.n4()) + compareCode(n.n4(), n.n1());
  const int32_t mode = kModeTable[static_cast<size_t>(index)];
  const int32_t high = larger(larger(n.n1(), n.n2()), larger(n.n3(), n.n4()));
  const int32_t low = smaller(smaller(n.n1(), n.n2()), smaller(n.n3(), n.n4()));
  const bool keeps = mode >= 3 && mode <= 5;
  return select((high - low < threshold) & !keeps, 0, mode);
}

// Each predictor as four neighbourhood slots and a rounding term:
// (a + b + c + d + round) >> 2. Halves of pairs are exact this way,
// (2x + 2y) >> 2 == (x + y) >> 1, so one form serves every mode.
struct Predictor {
  std::array<uint8_t, 4> slots;
  int32_t round;
};

namespace slots {
inline constexpr uint8_t N1 = Neighbourhood::kN1, N2 = Neighbourhood::kN2, N3 = Neighbourhood::kN3,
                         N4 = Neighbourhood::kN4, E3 = Neighbourhood::kE3, E4 = Neighbourhood::kE4;
}  // namespace slots

inline constexpr std::array<Predictor, 15> kPredictors = {{
    {{slots::N1, slots::N2, slots::N3, slots::N4}, 2},  // 0: the mean of the four
    {{slots::N2, slots::N2, slots::N4, slots::N4}, 0},  // 1
    {{slots::N1, slots::N1, slots::N3, slots::N3}, 0},  // 2
    {{slots::E3, slots::E3, slots::E3, slots::E3}, 0},  // 3
    {{slots::E4, slots::E4, slots::E4, slots::E4}, 0},  // 4
    {{slots::N1, slots::N1, slots::N1, slots::N1}, 0},  // 5
    {{slots::N1, slots::N2, slots::N3, slots::N4}, 2},  // 6: replaced by 1 or 2 before predicting
    {{slots::N2, slots::N2, slots::N3, slots::N3}, 0},  // 7
    {{slots::N3, slots::N3, slots::N4, slots::N4}, 0},  // 8
    {{slots::N1, slots::N1, slots::N4, slots::N4}, 0},  // 9
    {{slots::N1, slots::N1, slots::N2, slots::N2}, 0},  // 10
    {{slots::N1, slots::N1, slots::N1, slots::N1}, 0},  // 11
    {{slots::N3, slots::N3, slots::N3, slots::N3}, 0},  // 12
    {{slots::N2, slots::N2, slots::N2, slots::N2}, 0},  // 13
    {{slots::N4, slots::N4, slots::N4, slots::N4}, 0},  // 14
}};

// The prediction of a mode other than 6.
inline int32_t predict(int32_t mode, const Neighbourhood& n) {
  const Predictor& p = kPredictors[static_cast<size_t>(mode)];
  return (n.v[p.slots[0]] + n.v[p.slots[1]] + n.v[p.slots[2]] + n.v[p.slots[3]] + p.round) >> 2;
}

// After a position whose value missed its prediction: the first mode whose
// error is strictly smallest, the current mode considered first. That is
// the first candidate holding the smallest error, when it beats the
// current mode's: the smallest of (error, place) keys.
inline int32_t updatedMode(int32_t mode, int32_t prediction, int32_t value, const Neighbourhood& n) {
  static constexpr std::array<int32_t, 12> kCandidates = {1, 2, 7, 8, 9, 10, 11, 12, 13, 14, 3, 4};
  const int32_t n1 = n.n1(), n2 = n.n2(), n3 = n.n3(), n4 = n.n4();
#if defined(__SSE2__)
  // Eight keys a lane; the four spare lanes hold a value far from any
  // sample, so their keys lose.
  constexpr int16_t kFar = 2047;
  const __m128i first = _mm_setr_epi16(static_cast<int16_t>((n2 + n4) >> 1), static_cast<int16_t>((n1 + n3) >> 1),
                                       static_cast<int16_t>((n2 + n3) >> 1), static_cast<int16_t>((n3 + n4) >> 1),
                                       static_cast<int16_t>((n1 + n4) >> 1), static_cast<int16_t>((n1 + n2) >> 1),
                                       static_cast<int16_t>(n1), static_cast<int16_t>(n3));
  const __m128i second = _mm_setr_epi16(static_cast<int16_t>(n2), static_cast<int16_t>(n4),
                                        static_cast<int16_t>(n.e3()), static_cast<int16_t>(n.e4()), kFar, kFar, kFar,
                                        kFar);
  const __m128i target = _mm_set1_epi16(static_cast<int16_t>(value));
  const auto keys = [&](__m128i predictions, __m128i places) {
    const __m128i difference = _mm_sub_epi16(target, predictions);
    const __m128i error = _mm_max_epi16(difference, _mm_sub_epi16(_mm_setzero_si128(), difference));
    return _mm_or_si128(_mm_slli_epi16(error, 4), places);
  };
  __m128i m = _mm_min_epi16(keys(first, _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)),
                            keys(second, _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15)));
  m = _mm_min_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
  m = _mm_min_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
  m = _mm_min_epi16(m, _mm_shufflelo_epi16(m, _MM_SHUFFLE(2, 3, 0, 1)));
  const int32_t smallest = _mm_extract_epi16(m, 0);
#else
  const std::array<int32_t, 12> predictions = {(n2 + n4) >> 1, (n1 + n3) >> 1, (n2 + n3) >> 1, (n3 + n4) >> 1,
                                               (n1 + n4) >> 1, (n1 + n2) >> 1, n1, n3, n2, n4, n.e3(), n.e4()};
  int32_t smallest = std::abs(value - predictions[0]) << 4;
  for (int32_t i = 1; i < 12; ++i) {
    smallest = smaller(smallest, (std::abs(value - predictions[static_cast<size_t>(i)]) << 4) | i);
  }
#endif
  if ((smallest >> 4) >= std::abs(value - prediction)) return mode;
  return kCandidates[static_cast<size_t>(smallest & 15)];
}

// Per-plane sign-bias counters, indexed by prediction.
struct SignBias {
  // Positive residuals minus negative ones: flipped while the negatives
  // lead. One counter a prediction (a set has at most 2^28 positions).
  std::array<int32_t, 256> balance{};
  bool flipped(int32_t prediction) const { return balance[static_cast<size_t>(prediction)] < 0; }
  void count(int32_t prediction, int32_t sign) {
    balance[static_cast<size_t>(prediction)] += static_cast<int32_t>(sign > 0) - static_cast<int32_t>(sign < 0);
  }
};

inline int32_t clampTo(int32_t value, int32_t lo, int32_t hi) { return value < lo ? lo : (value > hi ? hi : value); }

}  // namespace quarix::apt
