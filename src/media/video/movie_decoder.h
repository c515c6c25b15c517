#pragma once
// A movie's pictures: its container (a disk file, or bytes in memory such
// as a package resource or a download), its video stream decoded picture
// by picture, and the newest picture scaled into a caller's buffer in the
// layout the caller shows it in. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "media/audio/decoding/sound_source.h"

namespace quarix {

// Where the pixels of a scaled picture go.
enum class PictureLayout {
  kBgr24BottomUp,  // blue, green, red; the last row of the picture first
  kRgba32TopDown,  // red, green, blue, 255
  kBgrx32TopDown,  // blue, green, red, 0: an X server's 24-bit pixels
};

// The largest side of a movie's pictures: a header may claim any size, and
// each player keeps two pictures of it.
inline constexpr int32_t kMaxMovieSide = 8192;

class MovieDecoder {
public:
  virtual ~MovieDecoder() = default;

  // Null with the reason in `error`: no container, no video stream, a codec
  // without a decoder here, a picture without a size or too large.
  static std::unique_ptr<MovieDecoder> open(const FoundMedia& found, std::string& error);

  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  // 0 when the container tells no length.
  virtual int64_t durationMs() const = 0;
  // Whether the stream was found to hold not one packet of pictures: its
  // length is then known to be 0.
  virtual bool holdsNoPictures() const = 0;
  // Whether the container holds a sound stream.
  virtual bool hasSound() const = 0;
  // The time between two pictures as the stream states its rate.
  virtual double frameIntervalMs() const = 0;

  // Decodes the next picture; its time from the start in `timeMs`. False at
  // the end of the stream (or when reading cannot go on): the picture
  // decoded last stays. A damaged packet is skipped.
  virtual bool next(int64_t& timeMs) = 0;
  // Whether a picture has been decoded since the open or the last seek.
  virtual bool hasPicture() const = 0;
  // The newest picture at `width` × `height` into `out`, whose rows are
  // `rowBytes` apart.
  virtual bool scaleInto(uint8_t* out, int64_t rowBytes, int32_t width, int32_t height, PictureLayout layout) = 0;
  // The next picture decoded is the key picture at or before the time.
  virtual bool seek(int64_t milliseconds) = 0;
};

// The milliseconds of a seek as a stream's time stamp, in 64 bits: a time
// of a few minutes in units of 1/90000 s outgrows 32 bits.
int64_t millisecondsToStreamTime(int64_t milliseconds, int32_t timeBaseNumerator, int32_t timeBaseDenominator);

}  // namespace quarix
