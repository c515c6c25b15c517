#pragma once
// The window player of a movie file: the movie's own decoding thread
// scales each picture into one of two buffers, and the window thread draws
// the newest one into the player's child window (stretched to the window's
// size) once per turn of the main loop, where it also notes the end of the
// media. Drawing stays on the window thread, on the engine's own X
// connection, so a window destroyed there is never drawn into afterwards.
//
// Two kinds, chosen by the file's extension as the texture players are:
// - ".avi", ".wmv": a movie that cannot be opened gives no player; nothing
//   is shown before the first play; a volume above 1 is heard as 1.
// - ".mov", ".m4v", ".mp4": a movie that cannot be opened still gives a
//   player, without a movie (its operations answer -1, its size is 0 x 0);
//   the picture at the start is shown before the first play.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/video/frame_exchange.h"
#include "media/video/movie_engine.h"
#include "media/video/movie_player.h"
#include "media/video/native_media_common.h"
#include "media/video/picture_stretch.h"

namespace quarix {

class NativeMoviePlayer final : public NativeMediaCommon, private FrameSink {
public:
  // The player with its child window (hidden, at (0, 0), the movie's size),
  // or null with the cause logged.
  static NativeMoviePlayer* open(const std::u16string& name, MovieLayout kind, void* owner);
  ~NativeMoviePlayer() override;

  // Draws a new picture (or the last one again when the window lost it or
  // changed size) and tells the owner of the end of the media.
  int32_t update() override;
  int32_t play() override;
  int32_t pause() override;
  int32_t halt() override;
  int32_t seek(uint32_t milliseconds) override;
  int32_t position(int32_t& milliseconds) override;
  int32_t duration(int32_t& milliseconds) override;
  int32_t setVolume(float value) override;

  MovieLayout kind() const { return kind_; }
  bool hasMovie() const { return engine_ != nullptr; }

private:
  NativeMoviePlayer(MovieLayout kind, uint32_t childWindow, std::unique_ptr<MovieEngine> engine);
  bool prepare(MovieDecoder& decoder) override;
  void show(int64_t timeMs) override;
  void present(const uint8_t* pixels, int32_t toWidth, int32_t toHeight);

  const MovieLayout kind_;
  std::unique_ptr<MovieEngine> engine_;
  const int32_t videoWidth_, videoHeight_;
  FrameExchange frames_;
  uint32_t lastStamp_ = 0;  // the decoding thread's
  int32_t drawnWidth_ = 0, drawnHeight_ = 0;
  PictureStretch stretch_;
  bool tooLargeLogged_ = false;
};

// Every live window player of a kind, in order of creation.
const std::vector<NativeMoviePlayer*>& nativeMoviePlayers(MovieLayout kind);
// Once per turn of the main loop: each player's update.
void updateAllNativeMoviePlayers();

}  // namespace quarix
