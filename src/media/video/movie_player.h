#pragma once
// The texture player of a movie file, in one of two layouts chosen by the
// file's extension (media_factory.h):
//
// - BGR bottom-up (".avi", ".wmv"): image type 3, rows bottom-up, no flip.
//   The image has no pixels until the first picture arrives, which is
//   after the first play; a volume above 1 is heard as 1.
// - RGBA top-down (".mov", ".m4v", ".mp4"): image type 4, rows top-down, so
//   its slot flips. The image has (transparent black) pixels from the
//   start, and the picture at the start, and after each seek, arrives
//   whether the movie plays or not.
//
// Pictures are decoded and scaled on the movie's own thread into two
// buffers; `update` takes the newest one into the image, which then stays
// untouched until the next update.

#include <cstdint>
#include <memory>
#include <string>

#include "media/video/frame_exchange.h"
#include "media/video/media_common.h"
#include "media/video/movie_engine.h"

namespace quarix {

enum class MovieLayout { kBgrBottomUp, kRgbaTopDown };

class MoviePlayer final : public MediaCommon, private FrameSink {
public:
  // Null when the movie cannot be opened (the cause logged unless quiet).
  static MoviePlayer* open(const std::u16string& name, MovieLayout layout, bool quiet = false);
  ~MoviePlayer() override;

  int32_t update() override;
  int32_t play() override;
  int32_t pause() override;
  int32_t halt() override;
  int32_t seek(uint32_t milliseconds) override;
  int32_t position(int32_t& milliseconds) override;
  int32_t duration(int32_t& milliseconds) override;
  int32_t setVolume(float value) override;
  bool needsFlip() const override { return layout_ == MovieLayout::kRgbaTopDown; }

  MovieLayout layout() const { return layout_; }
  MovieCounts counts() const { return engine_->counts(); }
  // When the picture in the image was made (elapsedMilliseconds), 0 before one.
  double pictureMadeAtMs() const { return pictureMadeAtMs_; }

private:
  MoviePlayer(MovieLayout layout, std::unique_ptr<MovieEngine> engine);
  bool prepare(MovieDecoder& decoder) override;
  void show(int64_t timeMs) override;

  const MovieLayout layout_;
  std::unique_ptr<MovieEngine> engine_;
  FrameExchange frames_;
  uint32_t lastStamp_ = 0;  // the decoding thread's
  double pictureMadeAtMs_ = 0.0;
};

// The sound's gain of a volume as the players of the layout hear it.
float movieGain(MovieLayout layout, float volume);

// Every live player of a layout, in order of creation.
const std::vector<MoviePlayer*>& moviePlayers(MovieLayout layout);

}  // namespace quarix
