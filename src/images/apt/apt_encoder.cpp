// The APT1 writer. It runs the reader's reconstruction in a closed loop, so
// each prediction uses exactly the values the reader will have.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "images/apt/apt.h"
#include "images/apt/apt_bit_writer.h"
#include "images/apt/apt_colour.h"
#include "images/apt/apt_format.h"
#include "images/apt/apt_lock.h"
#include "images/apt/apt_model_writer.h"
#include "images/apt/apt_plane_set.h"
#include "images/image.h"
#include "support/log.h"

namespace quarix {

namespace apt {
namespace {

// The twelve steps for a quality byte 0..100.
std::array<uint8_t, 12> stepsFor(int32_t quality) {
  // Quality is halved into b, so 99 and 100 both give steps of 1. Otherwise the last step grows
  // ever faster as quality drops, from 25 at quality 50 to 55 at 20 and 105 at 0, and the others
  // are derived backwards from it.
  std::array<uint8_t, 12> steps;
  const int32_t b = (100 - quality) / 2;
  if (b == 0) {
    steps.fill(1);
    return steps;
  }
  int32_t last = b <= 25 ? b : (b <= 39 ? 2 * b - 25 : 5 * b - 145);
  steps[11] = static_cast<uint8_t>(last);
  for (int32_t i = 10; i >= 0; --i) {
    // Each step is about four fifths of the next one, truncated: 25 leads to 20, 16, 13, 11 and so
    // on. A step of 1 gives 1.4666 and stays 1, so no step becomes 0, which the reader would
    // refuse.
    steps[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<int32_t>(steps[static_cast<size_t>(i + 1)] * 0.8 + 0.6666));
  }
  return steps;
}

// One entry for each padded pixel, indexed by row * paddedWidth + column. computeSymbols fills
// mode, choice and symbols, buildFlagMap fills flags, and codeLevel only reads them.
struct EncoderMaps {
  std::vector<uint8_t> mode;     // plane 0's final mode, for planes 1 and 2
  std::vector<uint8_t> choice;   // mode 6: 2 for the N1/N3 average, 3 for N2/N4
  // 2 means that something finer still has to be coded, 1 that everything below is zero, and 0
  // that a coarser position already tells the reader so.
  std::vector<uint8_t> flags;    // 2-bit state per plane
  std::array<std::vector<uint8_t>, 3> symbols;
};

// Encodes one plane set in separate phases. computeSymbols quantises whole planes and replaces the
// samples by what the reader will rebuild, buildFlagMap finds subtrees without residuals, and
// codeLevel writes the symbols in the reader's order. The maps carry the results between the
// phases. The buffer's samples are changed, so the caller must pass a copy of the picture.
class PlaneSetEncoder {
public:
  PlaneSetEncoder(const PlaneBuffer& buffer, int32_t planeCount, int32_t quality, AptBitWriter& out)
      : buffer_(buffer), quality_(quality), out_(out) {
    header_.planeCount = planeCount;
    const size_t count = static_cast<size_t>(buffer.paddedWidth) * static_cast<size_t>(buffer.paddedHeight);
    maps_.mode.assign(count, 0xFF);
    maps_.choice.assign(count, 0);
    maps_.flags.assign(count, 0);
    for (int32_t p = 0; p < planeCount; ++p) maps_.symbols[static_cast<size_t>(p)].assign(count, 0);
  }

  const PlaneSetHeader& header() const { return header_; }

  void encode() {
    // The stored minimum and maximum describe the samples before any transform or filter, whereas
    // lo and hi below are taken from the samples as they are coded.
    measure(header_.minimum, header_.maximum);
    // Two-valued planes are recoded only at quality 100, where all steps are 1 and the values 0
    // and 1 survive quantisation.
    bool bilevel = quality_ == 100 && isBilevel();
    if (bilevel) toBilevel();
    header_.mode = header_.planeCount == 3 ? kModeThreePlanes : kModePlain;
    std::array<uint8_t, 3> codedMin = header_.minimum;
    std::array<uint8_t, 3> codedMax = header_.maximum;
    if (quality_ < 100) {
      // If the transform is refused the samples are unchanged, and the set stays in
      // kModeThreePlanes.
      if (header_.planeCount == 3 && decorrelate(buffer_, header_.transform)) header_.mode = kModeDecorrelated;
      for (int32_t p = 0; p < header_.planeCount; ++p) preFilter(p);
      // The transform and the filter may have moved the range, so it is measured again for lo and
      // hi.
      measure(codedMin, codedMax);
    }
    header_.lo = 255;
    header_.hi = 0;
    // One common range covers all planes, because the reader clamps each of them to the same lo
    // and hi.
    for (int32_t p = 0; p < header_.planeCount; ++p) {
      header_.lo = std::min<int32_t>(header_.lo, codedMin[static_cast<size_t>(p)]);
      header_.hi = std::max<int32_t>(header_.hi, codedMax[static_cast<size_t>(p)]);
    }
    if (bilevel) {
      header_.lo = 0;
      header_.hi = 1;
      header_.mode = header_.planeCount == 3 ? kModeBilevelThree : kModeBilevel;
    }
    header_.steps = stepsFor(quality_);
    writeHeader();
    // Plane 0 has to come first: it leaves the final modes with which planes 1 and 2 predict.
    for (int32_t p = 0; p < header_.planeCount; ++p) computeSymbols(p);
    // computeSymbols never writes to a base position, so the grids coded here are exactly the
    // values it predicted from.
    codeBaseGrids();
    buildFlagMap();
    for (int32_t level = kLevels; level >= 1; --level) codeLevel(level);
    out_.flush();
  }

private:
  uint8_t& at(int32_t plane, int32_t index) const {
    return buffer_.plane(plane)[static_cast<std::ptrdiff_t>(index) * buffer_.bytesPerPixel];
  }

  // Looks at the real picture only and leaves the padding out.
  void measure(std::array<uint8_t, 3>& minimum, std::array<uint8_t, 3>& maximum) const {
    for (int32_t p = 0; p < header_.planeCount; ++p) {
      uint8_t low = 255, high = 0;
      for (int32_t row = 0; row < buffer_.height; ++row) {
        for (int32_t column = 0; column < buffer_.width; ++column) {
          const uint8_t v = at(p, row * buffer_.paddedWidth + column);
          low = std::min(low, v);
          high = std::max(high, v);
        }
      }
      minimum[static_cast<size_t>(p)] = low;
      maximum[static_cast<size_t>(p)] = high;
    }
  }

  // Needs the minimum and maximum measured before. A plane with a single value also passes.
  bool isBilevel() const {
    for (int32_t p = 0; p < header_.planeCount; ++p) {
      for (int32_t row = 0; row < buffer_.height; ++row) {
        for (int32_t column = 0; column < buffer_.width; ++column) {
          const uint8_t v = at(p, row * buffer_.paddedWidth + column);
          if (v != header_.minimum[static_cast<size_t>(p)] && v != header_.maximum[static_cast<size_t>(p)]) return false;
        }
      }
    }
    return true;
  }

  // Covers the padding as well, which repeats picture pixels and so holds the same two values. In
  // a constant plane the first test wins and every sample becomes 0.
  void toBilevel() {
    const int32_t count = buffer_.paddedWidth * buffer_.paddedHeight;
    for (int32_t p = 0; p < header_.planeCount; ++p) {
      for (int32_t i = 0; i < count; ++i) {
        uint8_t& v = at(p, i);
        if (v == header_.minimum[static_cast<size_t>(p)]) {
          v = 0;
        } else if (v == header_.maximum[static_cast<size_t>(p)]) {
          v = 1;
        }
      }
    }
  }

  // Clamps the centre of nearly flat 3x3 windows towards its neighbours'
  // middle values, reading only unfiltered values. A window's range is
  // known before any sorting, and most centres need none.
  void preFilter(int32_t plane) {
    // The lower the quality, the busier a window may be and still get filtered: 40 at quality 50,
    // at most 80 for plane 0. From quality 90 on the threshold is not positive and the filter is
    // off. Planes 1 and 2 get twice the tolerance.
    int32_t threshold = quality_ >= 10 ? 90 - quality_ : 80;
    if (plane > 0) threshold *= 2;
    if (threshold <= 0) return;
    const int32_t w = buffer_.paddedWidth;
    const int32_t h = buffer_.paddedHeight;
    // The filter writes into the buffer while later windows still need the old values, so it reads
    // from this copy.
    std::vector<uint8_t> source(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t i = 0; i < w * h; ++i) source[static_cast<size_t>(i)] = at(plane, i);
    const int32_t rank = threshold < 40 ? 2 : 3;  // the 3rd or 4th from each end
    // The lowest and highest of each column's three values, so that a
    // window's range takes three columns.
    std::vector<int32_t> columnLow(static_cast<size_t>(w)), columnHigh(static_cast<size_t>(w));
    // The outermost rows and columns of the padded grid have no full window and stay as they are.
    for (int32_t row = 1; row + 1 < h; ++row) {
      const uint8_t* above = source.data() + static_cast<std::ptrdiff_t>(row - 1) * w;
      const uint8_t* line = above + w;
      const uint8_t* below = line + w;
      for (int32_t column = 0; column < w; ++column) {
        const int32_t a = above[column], b = line[column], c = below[column];
        columnLow[static_cast<size_t>(column)] = lowerOf(lowerOf(a, b), c);
        columnHigh[static_cast<size_t>(column)] = higherOf(higherOf(a, b), c);
      }
      for (int32_t column = 1; column + 1 < w; ++column) {
        const auto x = static_cast<size_t>(column);
        const int32_t low = lowerOf(lowerOf(columnLow[x - 1], columnLow[x]), columnLow[x + 1]);
        const int32_t high = higherOf(higherOf(columnHigh[x - 1], columnHigh[x]), columnHigh[x + 1]);
        // A wide range means an edge or texture, which is left alone.
        if (high - low > threshold) continue;
        std::array<int32_t, 9> window = {above[x - 1], above[x], above[x + 1], line[x - 1], line[x],
                                         line[x + 1],  below[x - 1], below[x], below[x + 1]};
        // The clamp keeps the centre when at least rank + 1 values lie on
        // each side of it (itself included): only then is sorting needed.
        const int32_t centre = window[4];
        int32_t smallerCount = 0, notAbove = 0;
#pragma GCC unroll 9
        for (size_t i = 0; i < 9; ++i) {
          smallerCount += static_cast<int32_t>(window[i] < centre);
          notAbove += static_cast<int32_t>(window[i] <= centre);
        }
        if (notAbove > rank && 9 - smallerCount > rank) continue;
        sortNine(window);
        // With rank 3, a centre of 50 among neighbours 40 to 47 is clamped to 43..45 and becomes
        // 45.
        at(plane, row * w + column) = static_cast<uint8_t>(
            std::clamp(centre, window[static_cast<size_t>(rank)], window[static_cast<size_t>(8 - rank)]));
      }
    }
  }

  // Samples are 0..255, so the difference's sign picks without a branch.
  static int32_t lowerOf(int32_t a, int32_t b) { return b + ((a - b) & ((a - b) >> 31)); }
  // Relies on an arithmetic right shift, which gives a mask of -1 for a negative difference and 0
  // otherwise. For 3 and 5 the masked difference is -2, so this returns 3 + 2 = 5 and lowerOf
  // returns 5 - 2 = 3.
  static int32_t higherOf(int32_t a, int32_t b) { return a - ((a - b) & ((a - b) >> 31)); }
  // A sorting network for nine values: 25 compare-exchanges at fixed
  // places, so the values stay in registers and nothing branches.
  template <size_t kA, size_t kB>
  static void exchange(std::array<int32_t, 9>& v) {
    const int32_t a = v[kA], b = v[kB];
    v[kA] = lowerOf(a, b);
    v[kB] = higherOf(a, b);
  }
  // Each exchange builds on the order set up by the ones before it, so pairs cannot be moved or
  // dropped singly.
  static void sortNine(std::array<int32_t, 9>& v) {
    exchange<0, 1>(v), exchange<3, 4>(v), exchange<6, 7>(v), exchange<1, 2>(v), exchange<4, 5>(v);
    exchange<7, 8>(v), exchange<0, 1>(v), exchange<3, 4>(v), exchange<6, 7>(v), exchange<0, 3>(v);
    exchange<3, 6>(v), exchange<0, 3>(v), exchange<1, 4>(v), exchange<4, 7>(v), exchange<1, 4>(v);
    exchange<2, 5>(v), exchange<5, 8>(v), exchange<2, 5>(v), exchange<1, 3>(v), exchange<5, 7>(v);
    exchange<2, 6>(v), exchange<4, 6>(v), exchange<2, 4>(v), exchange<2, 3>(v), exchange<5, 6>(v);
  }

  // Must stay field for field in step with the reader's readHeader. A one-plane set takes 18
  // bytes, three planes take 22, and the transform adds 36.
  void writeHeader() {
    out_.writeByte(static_cast<uint8_t>(header_.planeCount));
    out_.writeByte(static_cast<uint8_t>(header_.mode));
    if (header_.mode == kModeDecorrelated) {
      for (int32_t m : header_.transform) out_.writeBigEndian32(static_cast<uint32_t>(m));
    }
    for (uint8_t step : header_.steps) out_.writeByte(step);
    for (int32_t p = 0; p < header_.planeCount; ++p) {
      out_.writeByte(header_.minimum[static_cast<size_t>(p)]);
      out_.writeByte(header_.maximum[static_cast<size_t>(p)]);
    }
    out_.writeByte(static_cast<uint8_t>(header_.lo));
    out_.writeByte(static_cast<uint8_t>(header_.hi));
  }

  // `inside`: the position lies in the real picture, not the padding.
  void computePosition(int32_t plane, int32_t index, bool inside, const NeighbourOffsets& offsets,
                       const LevelTable& table, SignBias& bias) {
    const auto slot = static_cast<size_t>(index);
    // All neighbours were rebuilt earlier and written back to the buffer, so these are the
    // reader's values and not the original samples.
    const Neighbourhood n = readNeighbourhood(&at(plane, index), offsets);
    // For planes 1 and 2 this is the mode plane 0 ended with at the same position. Plane 0
    // replaces it below.
    int32_t mode = maps_.mode[slot];
    const int32_t source = at(plane, index);
    if (plane == 0) {
      mode = tableMode(n, table.threshold);
      if (mode == kModeChoice) {
        const int32_t across = (n.n1() + n.n3()) >> 1;
        const int32_t down = (n.n2() + n.n4()) >> 1;
        // The average closer to the sample wins, and a tie goes to N2/N4. The map remembers the
        // decision, because its bit is written much later by choiceBit.
        const bool first = std::abs(source - across) < std::abs(source - down);
        mode = first ? 2 : 1;
        maps_.choice[slot] = first ? 2 : 3;
      }
    }
    const int32_t prediction = predict(mode, n);
    // The reader drops the padding, so such a position takes its prediction and costs no residual.
    const int32_t value = inside ? source : prediction;
    const int32_t bins = table.bins;
    // The division truncates towards zero, which makes the zero bin the widest: with a step of 10,
    // differences from -9 to 9 give 0, while 19 gives 1 and -19 gives -1.
    int32_t q = (value - prediction) / table.step;
    // Near padded edges the prediction may pass hi: keep the index one the
    // reader can map back.
    const int32_t limit = table.limit[static_cast<size_t>(prediction)];
    if (q > 0 && q > limit) q = std::max(limit, 0);
    // Keeps the wrapped index of a negative q at 1 or more, since 0 is reserved for the
    // prediction.
    if (q < 1 - bins) q = 1 - bins;
    // Negative indices wrap to the top of the range, and the reader tells them apart by the limit
    // for this prediction. With 20 bins, -2 becomes 18.
    int32_t k = q < 0 ? q + bins : q;
    // Mirrors the index so that the likelier sign gets the smaller symbol. Zero is left out,
    // because the reader never unfolds a zero symbol.
    if (bias.flipped(prediction) && k != 0) k = bins - k;
    // Folds the index so that small residuals of both signs get small symbols: with 20 bins, index
    // 2 gives 3 and index 18 gives 4. dequantise reverses this.
    const int32_t symbol = k > bins / 2 ? 2 * (bins - k) : (k > 0 ? 2 * k - 1 : 0);
    bias.count(prediction, q);
    // A zero symbol gives the reader the prediction itself, unclamped.
    const int32_t rebuilt = q == 0 ? prediction : clampTo(prediction + table.valueOf(q), header_.lo, header_.hi);
    // Closes the loop: the following positions predict from the rebuilt value and not from the
    // source.
    at(plane, index) = static_cast<uint8_t>(rebuilt);
    maps_.symbols[static_cast<size_t>(plane)][slot] = static_cast<uint8_t>(symbol);
    if (plane == 0) {
      // Uses the reader's condition, so both sides refine the mode at the same positions.
      if (rebuilt != prediction) mode = updatedMode(mode, prediction, rebuilt, n);
      maps_.mode[slot] = static_cast<uint8_t>(mode);
    }
  }

  // Walks one plane through all levels, whereas the reader interleaves the planes. Both agree
  // because each plane has its own SignBias and sees its positions in the same order: coarse to
  // fine, and centre, top, left within a cell. Changing that order here would desynchronise the
  // reader.
  void computeSymbols(int32_t plane) {
    SignBias bias;
    LevelTable centre;
    LevelTable edge;
    const int32_t w = buffer_.paddedWidth;
    for (int32_t level = kLevels; level >= 1; --level) {
      const int32_t g = 1 << level;
      const int32_t half = g / 2;
      buildLevelTable(centre, header_.steps[static_cast<size_t>(centreStepIndex(level))], header_.hi);
      buildLevelTable(edge, header_.steps[static_cast<size_t>(edgeStepIndex(level))], header_.hi);
      const std::array<NeighbourOffsets, 3> inner = innerOffsets(half, w, buffer_.bytesPerPixel);
      for (int32_t h = half; h < buffer_.paddedHeight; h += g) {
        for (int32_t u = half; u < w; u += g) {
          const Cell cell = cellAt(h, u, half, w, buffer_.paddedHeight);
          const auto offsetsOf = [&](PositionKind kind) {
            return cell.inner() ? inner[static_cast<size_t>(kind)] : cell.offsets(kind, buffer_.bytesPerPixel);
          };
          const bool rowInside = h < buffer_.height;
          const bool columnInside = u < buffer_.width;
          computePosition(plane, cell.position(PositionKind::centre), rowInside && columnInside,
                          offsetsOf(PositionKind::centre), centre, bias);
          // Each position is tested by its own coordinates. In a picture 70 rows high, the level 6
          // cell with its centre at row 96 has that centre in the padding, while its top position
          // at row 64 is real.
          computePosition(plane, cell.position(PositionKind::top), h - half < buffer_.height && columnInside,
                          offsetsOf(PositionKind::top), edge, bias);
          computePosition(plane, cell.position(PositionKind::left), rowInside && u - half < buffer_.width,
                          offsetsOf(PositionKind::left), edge, bias);
        }
      }
    }
  }

  void codeBaseGrids() {
    const int32_t w = buffer_.paddedWidth;
    CoderWriter& coder = coders_[0];
    for (int32_t p = 0; p < header_.planeCount; ++p) {
      coder.reset();
      // The first pass only gathers statistics. finish() then writes the coder's header, which
      // must precede the symbols of the second pass.
      for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t row = 0; row < buffer_.paddedHeight; row += kBaseSpacing) {
          for (int32_t column = 0; column < w; column += kBaseSpacing) {
            int32_t prediction = 0;
            if (column > 0) {
              prediction = at(p, row * w + column - kBaseSpacing);
            } else if (row > 0) {
              prediction = at(p, (row - kBaseSpacing) * w);
            }
            // Keeps the low eight bits, and the reader's wrapping sum restores the sample: 5 after
            // a prediction of 250 is coded as 11.
            const auto difference = static_cast<uint32_t>((at(p, row * w + column) - prediction) & 0xFF);
            if (pass == 0) {
              coder.feed(difference);
            } else {
              coder.write(out_, difference);
            }
          }
        }
        if (pass == 0) coder.finish(out_);
      }
      // Leaves the coder empty for the next plane and, after the last one, for codeLevel, which
      // shares it.
      coder.reset();
    }
  }

  int32_t state(int32_t index, int32_t plane) const {
    return (maps_.flags[static_cast<size_t>(index)] >> (2 * plane)) & 3;
  }
  // The value must be 0 to 3; the bits of the other planes are kept.
  void setState(int32_t index, int32_t plane, int32_t value) {
    uint8_t& byte = maps_.flags[static_cast<size_t>(index)];
    byte = static_cast<uint8_t>((byte & ~(3 << (2 * plane))) | (value << (2 * plane)));
  }
  uint8_t symbolAt(int32_t index, int32_t plane) const {
    return maps_.symbols[static_cast<size_t>(plane)][static_cast<size_t>(index)];
  }
  // State 1 speaks only of what lies below a position. Its own symbol has to be zero as well
  // before a coarser position can cover it.
  bool zeroBelow(int32_t index, int32_t plane) const { return state(index, plane) == 1 && symbolAt(index, plane) == 0; }

  // Works from fine to coarse and gathers zero residuals into ever larger subtrees, each plane for
  // itself. Partners are always set to 0 together, which is why codeFlagSymbol needs to test only
  // the first of them.
  void buildFlagMap() {
    const int32_t w = buffer_.paddedWidth;
    const int32_t h = buffer_.paddedHeight;
    uint8_t initial = 0;
    // State 2 in each plane: 0x2A for three planes, 2 for one.
    for (int32_t p = 0; p < header_.planeCount; ++p) initial = static_cast<uint8_t>(initial | (2 << (2 * p)));
    std::fill(maps_.flags.begin(), maps_.flags.end(), initial);
    for (int32_t p = 0; p < header_.planeCount; ++p) {
      for (int32_t row = 0; row < h; ++row) {
        // Positions whose row and column differ in parity are the level 1 edges. Nothing lies
        // below them, so state 1 here stands for their own zero symbol until the last loop removes
        // it.
        for (int32_t column = (row + 1) & 1; column < w; column += 2) {
          if (symbolAt(row * w + column, p) == 0) setState(row * w + column, p, 1);
        }
      }
      for (int32_t row = 1; row < h; row += 2) {
        for (int32_t column = 1; column < w; column += 2) {
          const int32_t top = (row - 1) * w + column;
          const int32_t left = row * w + column - 1;
          // Both edges are zero, so the level 1 centre takes over and its cell needs no edge
          // symbol. The centre's own symbol plays no part yet.
          if (state(top, p) == 1 && state(left, p) == 1) {
            setState(row * w + column, p, 1);
            setState(top, p, 0);
            setState(left, p, 0);
          }
        }
      }
      // Each round handles the cells with centres at odd multiples of j. Merging ends at j = 8, so
      // the pair symbols of levels 4 to 6 are always written, as the reader's marks for its first
      // level require.
      for (int32_t j = 2; j <= 8; j *= 2) {
        const int32_t half = j / 2;
        for (int32_t row = j; row < h; row += 2 * j) {
          for (int32_t column = j; column < w; column += 2 * j) {
            // The upper pair of child centres reports to the top edge and the lower pair to the
            // left edge. The reader spreads its marks in the same way. For centre (2, 2) these are
            // (1, 1) and (1, 3) for (0, 2), and (3, 1) and (3, 3) for (2, 0).
            const int32_t pairs[2][3] = {
                {(row - half) * w + column - half, (row - half) * w + column + half, (row - j) * w + column},
                {(row + half) * w + column - half, (row + half) * w + column + half, row * w + column - j}};
            for (const auto& pair : pairs) {
              if (zeroBelow(pair[0], p) && zeroBelow(pair[1], p)) {
                setState(pair[2], p, 1);
                setState(pair[0], p, 0);
                setState(pair[1], p, 0);
              }
            }
          }
        }
        // Has to follow the loop above, which gives the edges the states that are merged into the
        // centre here.
        for (int32_t row = j; row < h; row += 2 * j) {
          for (int32_t column = j; column < w; column += 2 * j) {
            const int32_t top = (row - j) * w + column;
            const int32_t left = row * w + column - j;
            if (zeroBelow(top, p) && zeroBelow(left, p)) {
              setState(row * w + column, p, 1);
              setState(top, p, 0);
              setState(left, p, 0);
            }
          }
        }
      }
      for (int32_t row = 0; row < h; ++row) {
        for (int32_t column = (row + 1) & 1; column < w; column += 2) {
          // Edges that could not be merged return to 2. Any level 1 edge pair that is coded then
          // has both flags set, so the flags vary no further; the reader ignores them at this
          // level.
          if (state(row * w + column, p) == 1) setState(row * w + column, p, 2);
        }
      }
    }
  }

  // Both passes must go through the same calls, so that the statistics describe exactly the
  // symbols written.
  void code(int32_t pass, int32_t coder, uint32_t symbol) {
    if (pass == 0) {
      coders_[static_cast<size_t>(coder)].feed(symbol);
    } else {
      coders_[static_cast<size_t>(coder)].write(out_, symbol);
    }
  }

  // The planes share one flag, so a single plane with something below is enough to set it.
  bool flagOf(int32_t index) const {
    for (int32_t p = 0; p < header_.planeCount; ++p) {
      if ((state(index, p) & 2) != 0) return true;
    }
    return false;
  }

  void codeFlagSymbol(int32_t pass, int32_t flagCoder, int32_t residualCoder, int32_t first, int32_t second) {
    // All planes are covered by a coarser position, whose cleared flag keeps the reader from
    // expecting a symbol here.
    if (maps_.flags[static_cast<size_t>(first)] == 0) return;
    const std::array<int32_t, 2> positions = {first, second};
    uint32_t symbol = 0;
    if (header_.planeCount == 3) {
      symbol = (flagOf(first) ? 1u : 0u) | (flagOf(second) ? 2u : 0u);
      for (int32_t position = 0; position < 2; ++position) {
        for (int32_t p = 0; p < 3; ++p) {
          if (symbolAt(positions[static_cast<size_t>(position)], p) != 0) symbol |= 1u << (2 + 2 * p + position);
        }
      }
      code(pass, flagCoder, symbol);
      for (int32_t position = 0; position < 2; ++position) {
        for (int32_t p = 0; p < 3; ++p) {
          const uint8_t s = symbolAt(positions[static_cast<size_t>(position)], p);
          if (s != 0) code(pass, residualCoder + p, s);
        }
      }
      return;
    }
    const uint8_t a = symbolAt(first, 0);
    const uint8_t b = symbolAt(second, 0);
    // A field has two bits: symbols 0 to 2 fit directly, and 3 announces that the full symbol
    // follows.
    const uint32_t fieldA = a < 3 ? a : 3;
    const uint32_t fieldB = b < 3 ? b : 3;
    symbol = (flagOf(first) ? 0x20u : 0u) | (flagOf(second) ? 0x10u : 0u) | (fieldA << 2) | fieldB;
    // 0x31 and 0x32 share the codes of 0x34 and 0x38, told apart by a raw bit.
    if (symbol == 0x31 || symbol == 0x34) {
      code(pass, flagCoder, 0x34);
      if (pass == 1) out_.writeBit(symbol == 0x31 ? 1 : 0);
    } else if (symbol == 0x32 || symbol == 0x38) {
      code(pass, flagCoder, 0x38);
      if (pass == 1) out_.writeBit(symbol == 0x32 ? 1 : 0);
    } else {
      code(pass, flagCoder, symbol);
    }
    if (fieldA == 3) code(pass, residualCoder, a);
    if (fieldB == 3) code(pass, residualCoder, b);
  }

  // Writes nothing where the mode needed no decision. A 1 selects the reader's mode 1 and a 0 its
  // mode 2.
  void choiceBit(int32_t pass, int32_t index) {
    if (pass == 0) return;
    const uint8_t choice = maps_.choice[static_cast<size_t>(index)];
    if (choice == 2 || choice == 3) out_.writeBit(choice == 3 ? 1 : 0);
  }

  void codeLevel(int32_t level) {
    const int32_t g = 1 << level;
    const int32_t half = g / 2;
    const int32_t w = buffer_.paddedWidth;
    for (int32_t pass = 0; pass < 2; ++pass) {
      for (int32_t h = half; h < buffer_.paddedHeight; h += g) {
        // Advances by two cells, since one symbol serves a pair of centres; the row therefore
        // needs an even number of cells.
        for (int32_t u = half; u < w; u += 2 * g) {
          const int32_t centre1 = h * w + u;
          const int32_t centre2 = centre1 + g;
          const int32_t top1 = centre1 - half * w, left1 = centre1 - half;
          const int32_t top2 = centre2 - half * w, left2 = centre2 - half;
          // The calls follow the reader's order of consumption. The first cell is finished, edges
          // included, before the choice bit of the second centre, although the residuals of both
          // centres were written at the start.
          codeFlagSymbol(pass, kCoderPairFlags, kCoderCentre, centre1, centre2);
          choiceBit(pass, centre1);
          codeFlagSymbol(pass, kCoderCellFlags, kCoderEdge, top1, left1);
          choiceBit(pass, top1);
          choiceBit(pass, left1);
          choiceBit(pass, centre2);
          codeFlagSymbol(pass, kCoderCellFlags, kCoderEdge, top2, left2);
          choiceBit(pass, top2);
          choiceBit(pass, left2);
        }
      }
      if (pass == 0) {
        // All headers are written between the two passes, because the reader takes them in one go
        // at the start of a level.
        for (CoderWriter& coder : coders_) coder.finish(out_);
      }
    }
    // The statistics of this level must not leak into the next one.
    for (CoderWriter& coder : coders_) coder.reset();
  }

  PlaneBuffer buffer_;
  int32_t quality_;
  AptBitWriter& out_;
  PlaneSetHeader header_;
  EncoderMaps maps_;
  std::array<CoderWriter, kCoderCount> coders_{};
};

struct Layout {
  uint32_t type;
  uint32_t format;
};
// Grey images are written as kFormatAlpha; the reader also accepts kFormatLuminance for them.
constexpr Layout kLayouts[] = {{kImageGrey, kFormatAlpha}, {kImageRgb, kFormatRgb}, {kImageRgba, kFormatRgba}};

}  // namespace
}  // namespace apt

// Returns the whole stream, or an empty string if the input is refused. The optional
// reconstruction is the picture the reader will produce, taken from the encoder's own buffer
// without decoding the stream.
std::string aptEncode(const Image& image, float quality, Image** reconstruction) {
  using namespace apt;
  if (reconstruction != nullptr) *reconstruction = nullptr;
  const Layout* layout = nullptr;
  for (const Layout& entry : kLayouts) {
    if (entry.type == image.type) layout = &entry;
  }
  if (layout == nullptr || image.pixels == nullptr || !isAcceptableImageSize(image.width, image.height)) {
    logPrintf(kLogWarning, "aptEncode: unsupported image (type %u, %dx%d)", image.type, image.width, image.height);
    return {};
  }
  // Written as a negated range test so that NaN is refused too.
  if (!(quality >= 0.0f && quality <= 1.0f)) {
    logPrintf(kLogWarning, "aptEncode: quality %g outside 0..1", static_cast<double>(quality));
    return {};
  }
  CodecLock lock;
  // Truncates, so 0.999 gives 99 and only 1.0 reaches 100, the one quality that allows bilevel
  // coding.
  const auto qualityByte = static_cast<int32_t>(static_cast<double>(quality) * 100.0);
  std::string out;
  AptBitWriter writer(out);
  writer.writeBigEndian32(kMagic);
  writer.writeBigEndian32(layout->format);
  writer.writeByte(8);
  writer.writeByte(static_cast<uint8_t>(qualityByte));
  // Height comes before width, as the reader expects.
  writer.writeBigEndian32(static_cast<uint32_t>(image.height));
  writer.writeBigEndian32(static_cast<uint32_t>(image.width));

  PlaneBuffer buffer;
  buffer.width = image.width;
  buffer.height = image.height;
  buffer.paddedWidth = paddedWidth(image.width);
  buffer.paddedHeight = paddedHeight(image.height);
  buffer.bytesPerPixel = image.bytesPerPixel;
  const size_t paddedRow = static_cast<size_t>(buffer.paddedWidth) * static_cast<size_t>(buffer.bytesPerPixel);
  // A padded copy, because the encoder overwrites its samples and the caller's image must stay as
  // it is.
  std::vector<uint8_t> pixels(paddedRow * static_cast<size_t>(buffer.paddedHeight));
  for (int32_t row = 0; row < buffer.paddedHeight; ++row) {
    uint8_t* target = pixels.data() + paddedRow * static_cast<size_t>(row);
    if (row >= image.height) {
      // Repeats the row above, which is already padded to full width. Copying the nearest picture
      // pixel avoids artificial edges at the border.
      std::memcpy(target, target - paddedRow, paddedRow);
      continue;
    }
    const auto rowBytes = static_cast<size_t>(image.rowBytes());
    std::memcpy(target, image.row(row), rowBytes);
    const uint8_t* last = image.row(row) + rowBytes - static_cast<size_t>(image.bytesPerPixel);
    for (size_t at = rowBytes; at < paddedRow; at += static_cast<size_t>(image.bytesPerPixel)) {
      std::memcpy(target + at, last, static_cast<size_t>(image.bytesPerPixel));
    }
  }
  buffer.pixels = pixels.data();

  auto encodeSet = [&](int32_t planes) {
    PlaneSetEncoder encoder(buffer, planes, qualityByte, writer);
    encoder.encode();
    // The encoder leaves the samples in coded form. These steps bring them back to pixel values as
    // the reader does, so that the reconstruction matches its output.
    if (encoder.header().mode == kModeDecorrelated) inverseColourTransform(buffer, encoder.header());
    if (encoder.header().mode == kModeBilevel || encoder.header().mode == kModeBilevelThree) {
      expandBilevel(buffer, encoder.header());
    }
  };
  if (image.bytesPerPixel == 1) {
    buffer.offsets = {0, 0, 0};
    encodeSet(1);
  } else {
    buffer.offsets = {1, 0, 2};
    encodeSet(3);
    if (image.bytesPerPixel == 4) {
      // The fourth byte was not touched by the first set and is coded after it, in the order the
      // reader decodes.
      buffer.offsets = {3, 3, 3};
      encodeSet(1);
    }
  }

  if (reconstruction != nullptr) {
    // If this allocation fails the caller gets a null reconstruction, but still the finished
    // stream.
    Image* rebuilt = newImage(image.type, image.width, image.height);
    if (rebuilt != nullptr) {
      for (int32_t row = 0; row < image.height; ++row) {
        std::memcpy(rebuilt->row(row), pixels.data() + paddedRow * static_cast<size_t>(row),
                    static_cast<size_t>(image.rowBytes()));
      }
    }
    *reconstruction = rebuilt;
  }
  return out;
}

}  // namespace quarix
