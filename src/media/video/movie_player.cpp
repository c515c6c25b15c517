/*
 * Offers a movie engine as a media object whose picture a caller polls. The engine's thread calls
 * prepare to scale a picture into a free buffer of frames_ and show to publish it; update, on the
 * caller's side, takes the newest one and points pixels at it. update also acts on the end of the
 * media, by starting over or pausing. The layout decides the pixel format, the volume scale, and
 * whether a picture exists before the first play.
 */
#include "media/video/movie_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media/video/player_list.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

PlayerList<MoviePlayer>& listOf(MovieLayout layout) {
  // Made on first use; at the end of the run each deletes its players.
  if (layout == MovieLayout::kBgrBottomUp) {
    static PlayerList<MoviePlayer> bgr("MoviePlayerListBgr");
    return bgr;
  }
  static PlayerList<MoviePlayer> rgba("MoviePlayerListRgba");
  return rgba;
}

uint32_t imageTypeOf(MovieLayout layout) { return layout == MovieLayout::kBgrBottomUp ? kImageBgr : kImageRgba; }

PictureLayout pictureLayoutOf(MovieLayout layout) {
  return layout == MovieLayout::kBgrBottomUp ? PictureLayout::kBgr24BottomUp : PictureLayout::kRgba32TopDown;
}

int32_t clampedMilliseconds(int64_t milliseconds) {
  return static_cast<int32_t>(std::clamp<int64_t>(milliseconds, 0, INT32_MAX));
}

}  // namespace

// The BGR players' level is in hundredths of a decibel, 0 at most (a
// volume above 1 is heard as 1) and -10000 at least (silence).
float movieGain(MovieLayout layout, float volume) {
  if (layout == MovieLayout::kRgbaTopDown) return std::max(0.0f, volume);
  // A volume of 0.5 gives level -602 and a gain of about 0.5. The tiny addend keeps the logarithm
  // finite at 0: the level is then -160000, clamped to -10000, which is turned into true silence.
  const double level = std::trunc(2000.0 * std::log10(static_cast<double>(volume) + 1e-80));
  const double clamped = std::clamp(level, -10000.0, 0.0);
  return clamped <= -10000.0 ? 0.0f : static_cast<float>(std::pow(10.0, clamped / 2000.0));
}

MoviePlayer* MoviePlayer::open(const std::u16string& name, MovieLayout layout, bool quiet) {
  std::string error;
  std::unique_ptr<MovieEngine> engine = MovieEngine::open(name, error);
  if (!engine) {
    if (!quiet) logPrintf(kLogWarning, "video: cannot open '%s': %s", wideStringToUtf8(name).c_str(), error.c_str());
    return nullptr;
  }
  auto* player = new MoviePlayer(layout, std::move(engine));
  // The size is read before byteSize is cleared below, since the buffers of frames_ need it.
  const int64_t bytes = player->byteSize;
  // The image's own buffer goes: the picture is one of the two below.
  if (player->ownsPixels) std::free(player->pixels);
  player->pixels = nullptr;
  player->ownsPixels = false;
  player->byteSize = 0;
  const bool emptyPictureFirst = layout == MovieLayout::kRgbaTopDown;
  if (bytes <= 0 || !player->frames_.allocate(bytes, emptyPictureFirst)) {
    if (!quiet) {
      logPrintf(kLogWarning, "video: cannot open '%s': no memory for its %dx%d pictures", wideStringToUtf8(name).c_str(),
                player->width, player->height);
    }
    delete player;
    return nullptr;
  }
  // The RGBA player has valid pixels from the start. The BGR one keeps null pixels and a size of 0
  // until update takes its first picture.
  if (emptyPictureFirst) {
    player->pixels = player->frames_.held().pixels;
    player->byteSize = bytes;
  }
  player->hasVideo = true;
  player->hasAudio = player->engine_->hasSound();
  player->durationMs = clampedMilliseconds(player->engine_->durationMs());
  player->frameStamp = 0;
  player->engine_->setGain(player->volume);
  // This comes last: from here on the thread may call prepare and show, which need the buffers
  // allocated above.
  player->engine_->begin(player, emptyPictureFirst);
  return player;
}

// The base class is built before the members, so the engine can still be asked for its size here
// before it moves into engine_.
MoviePlayer::MoviePlayer(MovieLayout layout, std::unique_ptr<MovieEngine> engine)
    : MediaCommon(imageTypeOf(layout), engine->width(), engine->height()),
      layout_(layout),
      engine_(std::move(engine)) {
  logPrintf(21, "MoviePlayer::MoviePlayer");
  listOf(layout_).add(this);
}

MoviePlayer::~MoviePlayer() {
  // The thread goes before the buffers it writes.
  engine_.reset();
  listOf(layout_).remove(this);
  logPrintf(21, "MoviePlayer::~MoviePlayer");
}

int32_t MoviePlayer::update() {
  const FrameExchange::Frame frame = frames_.take();
  // Without a new picture the fields keep describing the one taken earlier.
  if (frame.fresh) {
    pixels = frame.pixels;
    byteSize = frames_.bytes();
    frameStamp = frame.stamp;
    sampleTimeMs = frame.timeMs;
    pictureMadeAtMs_ = frame.madeAtMs;
  }
  // takeEnd clears the flag it reads, so each end is handled once. When looping, the engine is
  // still set to play, so the seek alone makes it go on from the start.
  if (engine_->takeEnd()) {
    ended = true;
    if (looping) {
      seek(0);
    } else {
      pause();
    }
  }
  return 0;
}

int32_t MoviePlayer::play() {
  state = kMediaPlaying;
  engine_->play();
  return 0;
}

int32_t MoviePlayer::pause() {
  state = kMediaPaused;
  engine_->pause();
  return 0;
}

int32_t MoviePlayer::halt() { return layout_ == MovieLayout::kRgbaTopDown ? 0 : -1; }

int32_t MoviePlayer::seek(uint32_t milliseconds) {
  // The engine clamps the time to the movie's length when it knows one.
  engine_->seek(static_cast<int64_t>(milliseconds));
  return 0;
}

int32_t MoviePlayer::position(int32_t& milliseconds) {
  milliseconds = clampedMilliseconds(engine_->positionMs());
  return 0;
}

int32_t MoviePlayer::duration(int32_t& milliseconds) {
  milliseconds = durationMs;
  return 0;
}

int32_t MoviePlayer::setVolume(float value) {
  volume = value;
  engine_->setGain(movieGain(layout_, value));
  return 0;
}

bool MoviePlayer::prepare(MovieDecoder& decoder) {
  // No free buffer is not an error: the engine keeps the picture pending and asks again.
  uint8_t* back = frames_.back();
  if (back == nullptr) return false;
  // A picture the scaler cannot convert leaves the buffer as it was.
  decoder.scaleInto(back, static_cast<int64_t>(width) * bytesPerPixel, width, height, pictureLayoutOf(layout_));
  return true;
}

void MoviePlayer::show(int64_t timeMs) {
  // A new picture always stamps above the one before, even within a millisecond.
  lastStamp_ = std::max(currentMilliseconds() + 1, lastStamp_ + 1);
  // With a last stamp of 1000 and a clock at 1000, the stamp is 1001; a second picture in that
  // same millisecond gets 1002.
  frames_.publish(lastStamp_, clampedMilliseconds(timeMs), elapsedMilliseconds());
}

const std::vector<MoviePlayer*>& moviePlayers(MovieLayout layout) { return listOf(layout).players(); }

}  // namespace quarix
