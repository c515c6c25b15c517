/*
 * Fills, copies, crops, pads, reorders, resizes, mirrors and rotates raw pixel buffers, each
 * described by a pointer, a size and a row step in bytes. The public functions check their regions
 * before writing a byte; a failed check is logged under the function's name and returned as false.
 * Rows may be longer than their pixels, and the extra bytes are left alone. Row offsets are
 * computed in 64 bits, because step times row can exceed 32 bits on large images. No state is kept
 * between calls.
 */
#include "images/primitives/pixel_primitives.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "support/log.h"

namespace quarix {

namespace {

// Besides channel counts, channelError also stands for a bad entry in a channel order and for an
// unknown mirror kind.
enum class Status { ok, nullPointer, sizeError, stepError, channelError };

struct StatusText {
  Status status;
  const char* text;
};

// The entries are searched by value, so their order need not follow the enum, but a new status
// needs an entry here or it is logged as unknown.
constexpr StatusText kStatusTexts[] = {
    {Status::ok, "no error"},
    {Status::nullPointer, "null pointer argument"},
    {Status::sizeError, "width or height is zero or negative"},
    {Status::stepError, "row step is smaller than a row"},
    {Status::channelError, "unsupported channel count"},
};

const char* statusText(Status status) {
  for (const StatusText& entry : kStatusTexts) {
    if (entry.status == status) return entry.text;
  }
  return "unknown status";
}

// Returns a pointer into the given path, so the result lives as long as the path does. A path
// without a slash comes back whole.
const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// Returns whether the status is ok, so that a caller can log a failure and leave with false in one
// statement.
bool report(const char* name, Status status, int line) {
  if (status == Status::ok) return true;
  logPrintf(kLogError, "%s:%s@%s:%d\n", name, statusText(status), baseName(__FILE__), line);
  return false;
}

// This has to be a macro so that __LINE__ is the line of the failed check. In the helpers setWith
// and borderCopy that line lies in the helper, which is why they are given the public function's
// name.
#define QUARIX_REPORT(name, status) report(name, status, __LINE__)

// The first failing test decides the status. Ten pixels of three channels need a step of at least
// 30. Since the size is already known to be positive, a negative step fails as well. The product
// is formed in 64 bits so that a huge width cannot wrap around and pass.
Status checkRegion(const void* buffer, int32_t step, int32_t width, int32_t height, int32_t channels) {
  if (buffer == nullptr) return Status::nullPointer;
  if (width <= 0 || height <= 0) return Status::sizeError;
  if (static_cast<int64_t>(step) < static_cast<int64_t>(width) * channels) return Status::stepError;
  return Status::ok;
}

// Both regions have the same size in pixels but may differ in channels: going from grey to RGB at
// width 10 needs steps of at least 10 and 30. The source is tested first, so its error is the one
// reported when both fail.
Status checkPair(const void* source, int32_t sourceStep, const void* destination, int32_t destinationStep,
                 int32_t width, int32_t height, int32_t sourceChannels, int32_t destinationChannels) {
  const Status first = checkRegion(source, sourceStep, width, height, sourceChannels);
  if (first != Status::ok) return first;
  return checkRegion(destination, destinationStep, width, height, destinationChannels);
}

bool isSupportedChannelCount(int32_t channels) { return channels == 1 || channels == 3 || channels == 4; }

// Expects a region that has passed checkRegion and at least channels bytes in values.
void fillRegion(const uint8_t* values, int32_t channels, uint8_t* buffer, int32_t step, int32_t width,
                int32_t height) {
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = buffer + static_cast<int64_t>(step) * y;
    if (channels == 1) {
      // With one channel a row is a run of equal bytes, so a single memset replaces the loop over
      // pixels.
      std::memset(out, values[0], static_cast<size_t>(width));
      continue;
    }
    for (int32_t x = 0; x < width; ++x, out += channels) std::memcpy(out, values, static_cast<size_t>(channels));
  }
}

bool setWith(const char* name, const uint8_t* values, int32_t channels, uint8_t* buffer, int32_t step,
             int32_t width, int32_t height) {
  const Status status = checkRegion(buffer, step, width, height, channels);
  if (status != Status::ok) return QUARIX_REPORT(name, status);
  fillRegion(values, channels, buffer, step, width, height);
  return true;
}

// Copies rowBytes and not the step, so padding in the destination survives and nothing is read
// past the pixels of the last source row. The rows must not overlap, as memcpy requires.
void copyRows(const uint8_t* source, int32_t sourceStep, uint8_t* destination, int32_t destinationStep,
              int64_t rowBytes, int32_t height) {
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(destination + static_cast<int64_t>(destinationStep) * y,
                source + static_cast<int64_t>(sourceStep) * y, static_cast<size_t>(rowBytes));
  }
}

// Border copies: every destination pixel takes the source pixel at the
// clamped position (replicate) or the constant (const border).
bool borderCopy(const char* name, int32_t channels, const uint8_t* source, int32_t sourceStep, int32_t sourceWidth,
                int32_t sourceHeight, uint8_t* destination, int32_t destinationStep, int32_t destinationWidth,
                int32_t destinationHeight, int32_t topBorder, int32_t leftBorder, const uint8_t* constant) {
  Status status = checkRegion(source, sourceStep, sourceWidth, sourceHeight, channels);
  if (status == Status::ok) status = checkRegion(destination, destinationStep, destinationWidth, destinationHeight,
                                                 channels);
  // Only the top and left borders are passed in; the right and bottom ones are whatever the
  // destination has left over. The source must fit completely, so a destination that would cut it
  // off is refused.
  if (status == Status::ok && (topBorder < 0 || leftBorder < 0 || destinationWidth < sourceWidth + leftBorder ||
                               destinationHeight < sourceHeight + topBorder)) {
    status = Status::sizeError;
  }
  if (status != Status::ok) return QUARIX_REPORT(name, status);
  for (int32_t y = 0; y < destinationHeight; ++y) {
    uint8_t* out = destination + static_cast<int64_t>(destinationStep) * y;
    // With a top border of 2 and 3 source rows, destination rows 0 and 1 map to -2 and -1, rows 2
    // to 4 to the source rows 0 to 2, and row 5 to 3. Clamping sends the outer ones to rows 0 and
    // 2.
    const int32_t sourceY = y - topBorder;
    const bool rowInside = sourceY >= 0 && sourceY < sourceHeight;
    const int32_t clampedY = sourceY < 0 ? 0 : (sourceY >= sourceHeight ? sourceHeight - 1 : sourceY);
    // The clamped row is used even for a constant border, so that this pointer stays inside the
    // source buffer.
    const uint8_t* in = source + static_cast<int64_t>(sourceStep) * clampedY;
    for (int32_t x = 0; x < destinationWidth; ++x, out += channels) {
      const int32_t sourceX = x - leftBorder;
      const bool inside = rowInside && sourceX >= 0 && sourceX < sourceWidth;
      // A null constant selects replication; the pixel then falls through to the copy from the
      // clamped position, which for inside pixels is their own position.
      if (!inside && constant != nullptr) {
        std::memcpy(out, constant, static_cast<size_t>(channels));
        continue;
      }
      const int32_t clampedX = sourceX < 0 ? 0 : (sourceX >= sourceWidth ? sourceWidth - 1 : sourceX);
      std::memcpy(out, in + static_cast<int64_t>(clampedX) * channels, static_cast<size_t>(channels));
    }
  }
  return true;
}

// Source coordinate of a destination index when centres are mapped:
// (d + 0.5) * s / D - 0.5.
double mappedCentre(int32_t destinationIndex, int32_t sourceSize, int32_t destinationSize) {
  // Adding 0.5 first makes the whole expression floating point, so the product cannot overflow an
  // integer. Enlarging 2 pixels to 4 gives -0.25, 0.25, 0.75 and 1.25, so the results can lie up
  // to half a pixel outside the outer centres and the callers have to clamp.
  return (destinationIndex + 0.5) * sourceSize / destinationSize - 0.5;
}

// Needs a size of at least 1, which checkRegion has ensured for the callers; a size of 0 would
// yield -1.
int32_t clampIndex(int32_t value, int32_t size) { return value < 0 ? 0 : (value >= size ? size - 1 : value); }

// One source index per destination index for nearest-neighbour.
std::vector<int32_t> nearestIndices(int32_t sourceSize, int32_t destinationSize) {
  std::vector<int32_t> indices(static_cast<size_t>(destinationSize));
  for (int32_t d = 0; d < destinationSize; ++d) {
    const double centre = mappedCentre(d, sourceSize, destinationSize);
    // The added 0.5 cancels the one subtracted in mappedCentre, which leaves the source pixel
    // whose area contains the mapped centre. Enlarging 2 to 4 gives 0, 0, 1, 1, and shrinking 4 to
    // 2 gives 1 and 3.
    indices[static_cast<size_t>(d)] = clampIndex(static_cast<int32_t>(std::floor(centre + 0.5)), sourceSize);
  }
  return indices;
}

// Two source indices and the weight of the second, in 1/256, per
// destination index for linear interpolation (edges replicated).
struct LinearTap {
  int32_t first;
  int32_t second;
  // Lies between 0 and 255; the first index gets the remaining 256 - weight.
  int32_t weight;
};

std::vector<LinearTap> linearTaps(int32_t sourceSize, int32_t destinationSize) {
  std::vector<LinearTap> taps(static_cast<size_t>(destinationSize));
  for (int32_t d = 0; d < destinationSize; ++d) {
    const double centre = mappedCentre(d, sourceSize, destinationSize);
    // Floor is needed because the first centres can be negative, where a plain cast would round
    // towards zero. For 2 pixels enlarged to 4 the taps are (0, 0, 192), (0, 1, 64), (0, 1, 192)
    // and (1, 1, 64); at both ends the two indices coincide, so the weight has no effect there.
    const double base = std::floor(centre);
    const auto index = static_cast<int32_t>(base);
    auto weight = static_cast<int32_t>(std::lround((centre - base) * 256.0));
    int32_t first = clampIndex(index, sourceSize);
    int32_t second = clampIndex(index + 1, sourceSize);
    // A fraction of 0.999 rounds to 256, which means the second pixel alone. Moving it to first
    // with weight 0 says the same and lets the vertical pass skip the second row.
    if (weight == 256) {
      first = second;
      weight = 0;
    }
    taps[static_cast<size_t>(d)] = {first, second, weight};
  }
  return taps;
}

// The index tables are computed once for each axis, so the loop over pixels only looks up and
// copies. The channel count is a template argument, which gives the innermost loop a fixed length.
template <int Channels>
void resizeNearest(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStep,
                   uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                   int32_t destinationStep) {
  const std::vector<int32_t> columns = nearestIndices(sourceWidth, destinationWidth);
  const std::vector<int32_t> rows = nearestIndices(sourceHeight, destinationHeight);
  for (int32_t y = 0; y < destinationHeight; ++y) {
    const uint8_t* in = source + static_cast<int64_t>(sourceStep) * rows[static_cast<size_t>(y)];
    uint8_t* out = destination + static_cast<int64_t>(destinationStep) * y;
    for (int32_t x = 0; x < destinationWidth; ++x, out += Channels) {
      const uint8_t* pixel = in + static_cast<int64_t>(columns[static_cast<size_t>(x)]) * Channels;
      for (int c = 0; c < Channels; ++c) out[c] = pixel[c];
    }
  }
}

// Linear resize in two passes per output row: the two source rows it
// needs are first interpolated horizontally (cached, since consecutive
// output rows share source rows when enlarging), then blended vertically.
template <int Channels>
void resizeLinearRows(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStep,
                      uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                      int32_t destinationStep) {
  const std::vector<LinearTap> columns = linearTaps(sourceWidth, destinationWidth);
  const std::vector<LinearTap> rows = linearTaps(sourceHeight, destinationHeight);
  const size_t rowValues = static_cast<size_t>(destinationWidth) * Channels;
  // The cached values are scaled by 256 and not yet rounded. The largest is 255 * 256 = 65280,
  // which still fits in 16 bits.
  std::vector<uint16_t> cache[2] = {std::vector<uint16_t>(rowValues), std::vector<uint16_t>(rowValues)};
  // No source row has the number -1, so both slots start out empty.
  int32_t cachedRow[2] = {-1, -1};

  auto horizontal = [&](int32_t sourceRow, std::vector<uint16_t>& out) {
    const uint8_t* in = source + static_cast<int64_t>(sourceStep) * sourceRow;
    uint16_t* target = out.data();
    for (int32_t x = 0; x < destinationWidth; ++x, target += Channels) {
      const LinearTap& tap = columns[static_cast<size_t>(x)];
      const uint8_t* a = in + static_cast<int64_t>(tap.first) * Channels;
      const uint8_t* b = in + static_cast<int64_t>(tap.second) * Channels;
      for (int c = 0; c < Channels; ++c) {
        // With 100 and 200 and a weight of 64 this stores 100 * 192 + 200 * 64 = 32000, which is
        // 125 times 256. Rounding is left to the vertical pass, so it happens only once.
        target[c] = static_cast<uint16_t>(a[c] * (256 - tap.weight) + b[c] * tap.weight);
      }
    }
  };
  // Returns a pointer into one of the two slots; it stays valid until that slot is filled with
  // another row.
  auto rowFor = [&](int32_t sourceRow) -> const uint16_t* {
    for (int i = 0; i < 2; ++i) {
      if (cachedRow[i] == sourceRow) return cache[i].data();
    }
    // Replace the slot not holding the other row this output row needs.
    const int slot = cachedRow[0] < cachedRow[1] ? 0 : 1;
    horizontal(sourceRow, cache[slot]);
    cachedRow[slot] = sourceRow;
    return cache[slot].data();
  };

  for (int32_t y = 0; y < destinationHeight; ++y) {
    const LinearTap& tap = rows[static_cast<size_t>(y)];
    const uint16_t* top = rowFor(tap.first);
    // top must be fetched first, because the choice of slot depends on the rows being requested in
    // ascending order. With weight 0 the second row would not contribute, so it is not
    // interpolated.
    const uint16_t* bottom = tap.weight == 0 ? top : rowFor(tap.second);
    uint8_t* out = destination + static_cast<int64_t>(destinationStep) * y;
    const uint32_t upper = static_cast<uint32_t>(256 - tap.weight);
    const uint32_t lower = static_cast<uint32_t>(tap.weight);
    for (size_t i = 0; i < rowValues; ++i) {
      // Both passes scale by 256, so the sum is 65536 times the result and adding 32768 rounds to
      // nearest. Cached values 25600 and 51200, for 100 and 200, with weight 64 give 8192000,
      // which becomes 125. The largest sum shifts down to 255, so the cast loses nothing.
      out[i] = static_cast<uint8_t>((top[i] * upper + bottom[i] * lower + 32768u) >> 16);
    }
  }
}

template <int Channels>
void resizeWith(int32_t interpolation, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                int32_t sourceStep, uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                int32_t destinationStep) {
  // Any value other than kInterpolationNearest selects linear interpolation.
  if (interpolation == kInterpolationNearest) {
    resizeNearest<Channels>(source, sourceWidth, sourceHeight, sourceStep, destination, destinationWidth,
                            destinationHeight, destinationStep);
    return;
  }
  resizeLinearRows<Channels>(source, sourceWidth, sourceHeight, sourceStep, destination, destinationWidth,
                             destinationHeight, destinationStep);
}

// The two ranges must not overlap.
void swapBytes(uint8_t* a, uint8_t* b, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

void mirrorRowInPlace(uint8_t* row, int32_t channels, int32_t width) {
  // Whole pixels are exchanged, so the channel order within each is kept. At width 5 the pairs are
  // 0 and 4, then 1 and 3; the middle pixel stays where it is.
  for (int32_t left = 0, right = width - 1; left < right; ++left, --right) {
    swapBytes(row + static_cast<int64_t>(left) * channels, row + static_cast<int64_t>(right) * channels, channels);
  }
}

}  // namespace

bool set_1Channel(uint8_t value, uint8_t* buffer, int32_t step, int32_t width, int32_t height) {
  return setWith("set_1Channel", &value, 1, buffer, step, width, height);
}

bool set_3Channels(const uint8_t values[3], uint8_t* buffer, int32_t step, int32_t width, int32_t height) {
  return setWith("set_3Channels", values, 3, buffer, step, width, height);
}

bool set_4Channels(const uint8_t values[4], uint8_t* buffer, int32_t step, int32_t width, int32_t height) {
  return setWith("set_4Channels", values, 4, buffer, step, width, height);
}

// Here an unsupported channel count returns false without logging, whereas crop, resize, mirror
// and rotate return true for it and do nothing.
bool setChannels(const uint8_t* values, uint8_t* buffer, int32_t step, int32_t width, int32_t height,
                 int32_t channels) {
  switch (channels) {
    case 1: return set_1Channel(values[0], buffer, step, width, height);
    case 3: return set_3Channels(values, buffer, step, width, height);
    case 4: return set_4Channels(values, buffer, step, width, height);
    default: return false;
  }
}

bool copy_1ChannelInto4Channel(const uint8_t* source, int32_t sourceStep, uint8_t* destination,
                               int32_t destinationStep, int32_t width, int32_t height) {
  const Status status = checkPair(source, sourceStep, destination, destinationStep, width, height, 1, 4);
  if (status != Status::ok) return QUARIX_REPORT("copy_1ChannelInto4Channel", status);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = source + static_cast<int64_t>(sourceStep) * y;
    uint8_t* out = destination + static_cast<int64_t>(destinationStep) * y;
    // Only the first byte of each destination pixel is written; the other three keep what they
    // held.
    for (int32_t x = 0; x < width; ++x) out[static_cast<int64_t>(x) * 4] = in[x];
  }
  return true;
}

bool copy_4Channel(const uint8_t* source, int32_t sourceStep, uint8_t* destination, int32_t destinationStep,
                   int32_t width, int32_t height) {
  const Status status = checkPair(source, sourceStep, destination, destinationStep, width, height, 4, 4);
  if (status != Status::ok) return QUARIX_REPORT("copy_4Channel", status);
  // Goes row by row because the two steps may differ.
  copyRows(source, sourceStep, destination, destinationStep, static_cast<int64_t>(width) * 4, height);
  return true;
}

bool greyscaleToRGB(const uint8_t* source, int32_t width, int32_t height, int32_t sourceStep, uint8_t* destination,
                    int32_t destinationStep) {
  const Status status = checkPair(source, sourceStep, destination, destinationStep, width, height, 1, 3);
  if (status != Status::ok) return QUARIX_REPORT("greyscaleToRGB", status);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = source + static_cast<int64_t>(sourceStep) * y;
    uint8_t* out = destination + static_cast<int64_t>(destinationStep) * y;
    // The destination advances by three bytes for each source byte, so expanding inside one buffer
    // would overwrite grey values before they are read.
    for (int32_t x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
  }
  return true;
}

bool crop(const uint8_t* source, int32_t sourceStep, int32_t sourceWidth, int32_t sourceHeight, int32_t channels,
          int32_t x, int32_t y, uint8_t* destination, int32_t destinationStep, int32_t width, int32_t height) {
  // An unsupported count is treated as nothing to do: the call succeeds and the destination is
  // left unchanged.
  if (!isSupportedChannelCount(channels)) return true;
  Status status = checkPair(source, sourceStep, destination, destinationStep, width, height, channels, channels);
  // The rectangle must lie completely inside the source and is not clipped. This also keeps
  // firstRow below from becoming negative.
  if (status == Status::ok && (x < 0 || y < 0 || x + width > sourceWidth || y + height > sourceHeight)) {
    status = Status::sizeError;
  }
  if (status != Status::ok) return QUARIX_REPORT("crop", status);
  // y counts upwards from the last row of the buffer. With 10 source rows, y = 2 and height 3, the
  // copy starts at row 5 and takes rows 5 to 7, leaving two rows beneath. The rows keep their
  // order in the destination.
  const int32_t firstRow = sourceHeight - y - height;
  const uint8_t* start = source + static_cast<int64_t>(sourceStep) * firstRow + static_cast<int64_t>(x) * channels;
  copyRows(start, sourceStep, destination, destinationStep, static_cast<int64_t>(width) * channels, height);
  return true;
}

bool swapChannels_4Channel(uint8_t* buffer, int32_t step, int32_t width, int32_t height, const int32_t order[4]) {
  Status status = checkRegion(buffer, step, width, height, 4);
  // The loop stops at the first bad entry and does not run at all if the region has already
  // failed, so the earlier status is kept.
  for (int i = 0; i < 4 && status == Status::ok; ++i) {
    if (order[i] < 0 || order[i] > 3) status = Status::channelError;
  }
  if (status != Status::ok) return QUARIX_REPORT("swapChannels_4Channel", status);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* pixel = buffer + static_cast<int64_t>(step) * y;
    for (int32_t x = 0; x < width; ++x, pixel += 4) {
      // The pixel is saved first because it is rewritten in place. order[i] names the old channel
      // that goes to position i: {2, 1, 0, 3} exchanges the first and third bytes. An entry may
      // occur more than once, which duplicates that channel.
      const uint8_t old[4] = {pixel[0], pixel[1], pixel[2], pixel[3]};
      for (int i = 0; i < 4; ++i) pixel[i] = old[order[i]];
    }
  }
  return true;
}

bool swapChannels_3ChannelTo4Channel(const uint8_t* source, int32_t sourceStep, int32_t width, int32_t height,
                                     uint8_t* destination, int32_t destinationStep, const int32_t order[4],
                                     uint8_t fillValue) {
  Status status = checkPair(source, sourceStep, destination, destinationStep, width, height, 3, 4);
  for (int i = 0; i < 4 && status == Status::ok; ++i) {
    if (order[i] < 0 || order[i] > 3) status = Status::channelError;
  }
  if (status != Status::ok) return QUARIX_REPORT("swapChannels_3ChannelTo4Channel", status);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = source + static_cast<int64_t>(sourceStep) * y;
    uint8_t* out = destination + static_cast<int64_t>(destinationStep) * y;
    for (int32_t x = 0; x < width; ++x, in += 3, out += 4) {
      // The source has only channels 0 to 2, so entry 3 is free to mean the fill value. The order
      // {0, 1, 2, 3} with fill 255 copies the colour and sets the fourth byte to 255.
      for (int i = 0; i < 4; ++i) out[i] = order[i] == 3 ? fillValue : in[order[i]];
    }
  }
  return true;
}

bool extendBorder_3Channel(const uint8_t* source, int32_t sourceStep, int32_t sourceWidth, int32_t sourceHeight,
                           uint8_t* destination, int32_t destinationStep, int32_t destinationWidth,
                           int32_t destinationHeight, int32_t topBorder, int32_t leftBorder) {
  // The null constant makes borderCopy repeat the nearest edge pixel.
  return borderCopy("extendBorder_3Channel", 3, source, sourceStep, sourceWidth, sourceHeight, destination,
                    destinationStep, destinationWidth, destinationHeight, topBorder, leftBorder, nullptr);
}

bool extendBorder_4Channel(const uint8_t* source, int32_t sourceStep, int32_t sourceWidth, int32_t sourceHeight,
                           uint8_t* destination, int32_t destinationStep, int32_t destinationWidth,
                           int32_t destinationHeight, int32_t topBorder, int32_t leftBorder) {
  return borderCopy("extendBorder_4Channel", 4, source, sourceStep, sourceWidth, sourceHeight, destination,
                    destinationStep, destinationWidth, destinationHeight, topBorder, leftBorder, nullptr);
}

bool addBorder_1Channel(const uint8_t* source, int32_t sourceStep, int32_t sourceWidth, int32_t sourceHeight,
                        uint8_t* destination, int32_t destinationStep, int32_t destinationWidth,
                        int32_t destinationHeight, int32_t topBorder, int32_t leftBorder, uint8_t borderValue) {
  // Passing the address of the parameter is fine, as borderCopy uses it only during the call.
  return borderCopy("addBorder_1Channel", 1, source, sourceStep, sourceWidth, sourceHeight, destination,
                    destinationStep, destinationWidth, destinationHeight, topBorder, leftBorder, &borderValue);
}

bool resize(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStep, int32_t channels,
            uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, int32_t destinationStep,
            int32_t interpolation) {
  if (!isSupportedChannelCount(channels)) return true;
  Status status = checkRegion(source, sourceStep, sourceWidth, sourceHeight, channels);
  if (status == Status::ok) {
    status = checkRegion(destination, destinationStep, destinationWidth, destinationHeight, channels);
  }
  if (status != Status::ok) return QUARIX_REPORT("resize", status);
  // Turns the run-time channel count into a template argument. The default case can only be 4,
  // since other counts have returned above.
  switch (channels) {
    case 1:
      resizeWith<1>(interpolation, source, sourceWidth, sourceHeight, sourceStep, destination, destinationWidth,
                    destinationHeight, destinationStep);
      break;
    case 3:
      resizeWith<3>(interpolation, source, sourceWidth, sourceHeight, sourceStep, destination, destinationWidth,
                    destinationHeight, destinationStep);
      break;
    default:
      resizeWith<4>(interpolation, source, sourceWidth, sourceHeight, sourceStep, destination, destinationWidth,
                    destinationHeight, destinationStep);
      break;
  }
  return true;
}

// Works in place. Kind 0 reverses each row, kind 1 reverses the order of the rows, and kind 2 does
// both, which equals a half turn.
bool mirror(uint8_t* buffer, int32_t step, int32_t channels, int32_t width, int32_t height, int32_t kind) {
  if (!isSupportedChannelCount(channels)) return true;
  Status status = checkRegion(buffer, step, width, height, channels);
  if (status == Status::ok && (kind < 0 || kind > 2)) status = Status::channelError;
  if (status != Status::ok) return QUARIX_REPORT("mirror", status);
  const int64_t rowBytes = static_cast<int64_t>(width) * channels;
  if (kind == 0 || kind == 2) {
    for (int32_t y = 0; y < height; ++y) mirrorRowInPlace(buffer + static_cast<int64_t>(step) * y, channels, width);
  }
  if (kind == 1 || kind == 2) {
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      // The narrowing cast keeps the value, because checkRegion has shown that a 32-bit step is at
      // least this large. With an odd height the middle row is not touched.
      swapBytes(buffer + static_cast<int64_t>(step) * top, buffer + static_cast<int64_t>(step) * bottom,
                static_cast<int32_t>(rowBytes));
    }
  }
  return true;
}

// Goes through the destination pixels and computes where each comes from, so no holes appear as
// they would if source pixels were pushed forward. The angle is in degrees, and the same centre is
// used in both images. The destination needs to be a separate buffer, because source pixels are
// still read after others have been written.
bool rotate(const uint8_t* source, int32_t width, int32_t height, int32_t sourceStep, int32_t channels,
            uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, int32_t destinationStep,
            double angle, double centreX, double centreY, int32_t interpolation) {
  if (!isSupportedChannelCount(channels)) return true;
  Status status = checkRegion(source, sourceStep, width, height, channels);
  if (status == Status::ok) {
    status = checkRegion(destination, destinationStep, destinationWidth, destinationHeight, channels);
  }
  if (status != Status::ok) return QUARIX_REPORT("rotate", status);
  const double radians = angle * 3.14159265358979323846 / 180.0;
  // Rounded so that quarter turns are exact index transpositions.
  const double cosine = std::round(std::cos(radians) * 1e12) / 1e12;
  const double sine = std::round(std::sin(radians) * 1e12) / 1e12;
  for (int32_t y = 0; y < destinationHeight; ++y) {
    uint8_t* out = destination + static_cast<int64_t>(destinationStep) * y;
    // Positions refer to pixel centres, hence the 0.5. For a 4 by 4 image turned by 90 degrees
    // about (2, 2), destination pixel (0, 0) has px = py = -1.5, which leads to the source point
    // (3.5, 0.5) and so to pixel (3, 0).
    const double py = y + 0.5 - centreY;
    for (int32_t x = 0; x < destinationWidth; ++x, out += channels) {
      const double px = x + 0.5 - centreX;
      const double sx = cosine * px - sine * py + centreX;
      const double sy = sine * px + cosine * py + centreY;
      // Destination pixels that fall outside the source are not written, so the caller decides the
      // background by filling the buffer beforehand.
      if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
      if (interpolation == kInterpolationNearest) {
        // The test above guarantees 0 <= sx < width and 0 <= sy < height, so truncation gives a
        // valid index.
        const uint8_t* in = source + static_cast<int64_t>(sourceStep) * static_cast<int32_t>(sy) +
                            static_cast<int64_t>(static_cast<int32_t>(sx)) * channels;
        std::memcpy(out, in, static_cast<size_t>(channels));
        continue;
      }
      // Moves back from pixel areas to pixel centres for the blend. A source x of 0.25 gives fx =
      // -0.25, a base of -1 and a weight of 0.75; both column indices then clamp to 0, which
      // repeats the edge pixel.
      const double fx = sx - 0.5;
      const double fy = sy - 0.5;
      const double bx = std::floor(fx);
      const double by = std::floor(fy);
      const double wx = fx - bx;
      const double wy = fy - by;
      const int32_t x0 = clampIndex(static_cast<int32_t>(bx), width);
      const int32_t x1 = clampIndex(static_cast<int32_t>(bx) + 1, width);
      const int32_t y0 = clampIndex(static_cast<int32_t>(by), height);
      const int32_t y1 = clampIndex(static_cast<int32_t>(by) + 1, height);
      const uint8_t* r0 = source + static_cast<int64_t>(sourceStep) * y0;
      const uint8_t* r1 = source + static_cast<int64_t>(sourceStep) * y1;
      for (int32_t c = 0; c < channels; ++c) {
        const double top = r0[x0 * channels + c] * (1 - wx) + r0[x1 * channels + c] * wx;
        const double bottom = r1[x0 * channels + c] * (1 - wx) + r1[x1 * channels + c] * wx;
        // The weights add up to 1 in each direction, so the blend stays within 0 to 255, and
        // adding 0.5 makes the truncating cast round to nearest.
        out[c] = static_cast<uint8_t>(top * (1 - wy) + bottom * wy + 0.5);
      }
    }
  }
  return true;
}

}  // namespace quarix
