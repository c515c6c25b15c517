#pragma once
// The decoding thread of one movie: it reads the pictures, feeds the sound
// to the audio output, keeps the pictures in time with the sound (or with
// the wall clock when there is none) and hands each picture to a sink when
// it is due, dropping those that come too late. Seeking, pausing and the
// end of the media are the window thread's commands and questions; they
// meet the thread under one lock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/video/movie_decoder.h"
#include "support/threads.h"

namespace quarix {

class AudioDecoder;
class AudioVoice;

// Where the thread's pictures go; called on the decoding thread only.
class FrameSink {
public:
  virtual ~FrameSink() = default;
  // Scales the decoder's newest picture into the sink's next buffer; false
  // when the sink has no buffer free now (the thread tries again).
  virtual bool prepare(MovieDecoder& decoder) = 0;
  // Shows what prepare made.
  virtual void show(int64_t timeMs) = 0;
  // Each turn of the thread (a window's exposures, for instance).
  virtual void idle() {}
};

struct MovieCounts {
  uint64_t decoded = 0;
  uint64_t shown = 0;
  uint64_t dropped = 0;
};

class MovieEngine final : public AThread {
public:
  // Finds and opens the movie (a package resource, a download, a disk
  // file) and its sound; null with the reason in `error`. May block (a
  // download).
  static std::unique_ptr<MovieEngine> open(const std::u16string& name, std::string& error);
  ~MovieEngine() override;

  int32_t width() const { return decoder_->width(); }
  int32_t height() const { return decoder_->height(); }
  int64_t durationMs() const { return decoder_->durationMs(); }
  // A length of 0 is known only for a movie without pictures; otherwise 0
  // is a stream that tells none.
  bool lengthKnown() const { return durationMs() > 0 || decoder_->holdsNoPictures(); }
  bool hasSound() const { return voice_ != nullptr; }

  // Starts the thread with its sink. `picturesBeforePlay`: the picture at
  // the start, and after each seek, is shown before the first play too.
  bool begin(FrameSink* sink, bool picturesBeforePlay);

  void play();
  void pause();
  // To the time, clamped to the movie; shown once found, playing or not.
  void seek(int64_t milliseconds);
  void setGain(float gain);
  int64_t positionMs();
  // True once for each time the end of the media was reached while playing.
  bool takeEnd() { return endReached_.exchange(false); }
  MovieCounts counts() const;

  int run() override;

private:
  MovieEngine();

  // With lock_ held.
  int64_t clockMs();
  void startClock();
  void stopClock();
  void restartSound(int64_t milliseconds);
  void feedSound();

  // The thread's steps; each answers how long it may wait.
  void beginSeek(int64_t milliseconds);
  double seekStep();
  double playStep();
  // Shows the pending picture; false while the sink has no buffer free.
  bool showPending();

  std::unique_ptr<MovieDecoder> decoder_;
  std::unique_ptr<AudioDecoder> sound_;
  std::unique_ptr<AudioVoice> voice_;
  FrameSink* sink_ = nullptr;
  bool picturesBeforePlay_ = false;
  int32_t soundRate_ = 0;

  // Shared with the window thread, under lock_.
  std::mutex lock_;
  std::condition_variable wake_;
  bool wantPlaying_ = false;
  int64_t wantSeek_ = -1;
  int64_t seekShownAs_ = -1;  // the position while a seek is under way
  bool everPlayed_ = false;
  float gain_ = 1.0f;
  bool gainChanged_ = false;
  // The clock: the sound's frames heard while it lasts, else the wall
  // clock from `wallBaseMs_`.
  bool running_ = false;
  bool soundActive_ = false;
  int64_t soundStartFrame_ = 0;
  bool soundSourceEnded_ = false;
  int64_t wallBaseMs_ = 0;
  double wallStartMs_ = 0.0;
  bool stopAsked_ = false;
  uint64_t playRequests_ = 0;

  // The thread's own.
  bool playing_ = false;
  bool seeking_ = false;
  int64_t seekTargetMs_ = 0;
  bool pending_ = false;   // a decoded picture not yet shown
  bool prepared_ = false;  // and the sink holds it scaled
  int64_t pendingTimeMs_ = 0;
  bool showWhenFound_ = false;
  bool showForced_ = false;  // the picture a seek found, shown whatever the clock says
  bool picturesEnded_ = false;
  bool atEnd_ = false;
  int64_t lastPictureEndMs_ = 0;
  double lastShownWallMs_ = 0.0;
  std::vector<float> soundSamples_;
  std::atomic<bool> endReached_{false};
  std::atomic<uint64_t> decoded_{0};
  std::atomic<uint64_t> shown_{0};
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace quarix
