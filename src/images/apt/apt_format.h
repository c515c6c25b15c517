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

// The six neighbour values of a position, read from one plane.
struct Neighbourhood {
  int32_t n1 = 0, n2 = 0, n3 = 0, n4 = 0, e3 = 0, e4 = 0;
  bool hasE3 = false, hasE4 = false;
};

// Pixel indices (row * W + column) of a position's neighbours; -1 where an
// extended neighbour is not available.
struct NeighbourIndices {
  int32_t n1, n2, n3, n4, e3, e4;
};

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

// Reads the neighbourhood from a plane: `plane` points at the plane's byte
// of pixel 0 and `stride` is the bytes per pixel.
inline Neighbourhood readNeighbourhood(const uint8_t* plane, int32_t stride, const NeighbourIndices& at) {
  Neighbourhood n;
  n.n1 = plane[static_cast<std::ptrdiff_t>(at.n1) * stride];
  n.n2 = plane[static_cast<std::ptrdiff_t>(at.n2) * stride];
  n.n3 = plane[static_cast<std::ptrdiff_t>(at.n3) * stride];
  n.n4 = plane[static_cast<std::ptrdiff_t>(at.n4) * stride];
  n.hasE3 = at.e3 >= 0;
  n.hasE4 = at.e4 >= 0;
  if (n.hasE3) n.e3 = plane[static_cast<std::ptrdiff_t>(at.e3) * stride];
  if (n.hasE4) n.e4 = plane[static_cast<std::ptrdiff_t>(at.e4) * stride];
  return n;
}

inline int32_t compareCode(int32_t a, int32_t b) { return a < b ? 2 : (a == b ? 1 : 0); }

// Plane 0's mode from the table and the flat rule (before mode 6's raw bit).
inline int32_t tableMode(const Neighbourhood& n, int32_t threshold) {
  const int32_t index = 27 * compareCode(n.n1, n.n2) + 9 * compareCode(n.n2, n.n3) + 3 * compareCode(n.n3, n.n4) +
                        compareCode(n.n4, n.n1);
  const int32_t mode = kModeTable[static_cast<size_t>(index)];
  const int32_t high = std::max(std::max(n.n1, n.n2), std::max(n.n3, n.n4));
  const int32_t low = std::min(std::min(n.n1, n.n2), std::min(n.n3, n.n4));
  if (high - low < threshold && mode != 3 && mode != 4 && mode != 5) return 0;
  return mode;
}

// The prediction of a mode other than 6.
inline int32_t predict(int32_t mode, const Neighbourhood& n) {
  switch (mode) {
    case 0: return (n.n1 + n.n2 + n.n3 + n.n4 + 2) >> 2;
    case 1: return (n.n2 + n.n4) >> 1;
    case 2: return (n.n1 + n.n3) >> 1;
    case 3: return n.hasE3 ? n.e3 : (n.n1 + n.n2) >> 1;
    case 4: return n.hasE4 ? n.e4 : (n.n1 + n.n4) >> 1;
    case 5: return n.n1;
    case 7: return (n.n2 + n.n3) >> 1;
    case 8: return (n.n3 + n.n4) >> 1;
    case 9: return (n.n1 + n.n4) >> 1;
    case 10: return (n.n1 + n.n2) >> 1;
    case 11: return n.n1;
    case 12: return n.n3;
    case 13: return n.n2;
    case 14: return n.n4;
    default: return 0;
  }
}

// After a position whose value missed its prediction: the first mode whose
// error is strictly smallest, the current mode considered first.
inline int32_t updatedMode(int32_t mode, int32_t prediction, int32_t value, const Neighbourhood& n) {
  static constexpr int32_t kCandidates[] = {1, 2, 7, 8, 9, 10, 11, 12, 13, 14};
  int32_t best = mode;
  int32_t bestError = std::abs(value - prediction);
  for (int32_t candidate : kCandidates) {
    const int32_t error = std::abs(value - predict(candidate, n));
    if (error < bestError) {
      best = candidate;
      bestError = error;
    }
  }
  if (n.hasE3 && std::abs(value - n.e3) < bestError) {
    best = 3;
    bestError = std::abs(value - n.e3);
  }
  if (n.hasE4 && std::abs(value - n.e4) < bestError) best = 4;
  return best;
}

// Per-plane sign-bias counters, indexed by prediction.
struct SignBias {
  std::array<int32_t, 256> negative{};
  std::array<int32_t, 256> positive{};
  bool flipped(int32_t prediction) const {
    return positive[static_cast<size_t>(prediction)] < negative[static_cast<size_t>(prediction)];
  }
  void count(int32_t prediction, int32_t sign) {
    if (sign > 0) ++positive[static_cast<size_t>(prediction)];
    if (sign < 0) ++negative[static_cast<size_t>(prediction)];
  }
};

inline int32_t clampTo(int32_t value, int32_t lo, int32_t hi) { return value < lo ? lo : (value > hi ? hi : value); }

}  // namespace quarix::apt
