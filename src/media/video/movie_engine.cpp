/*
 * Plays one movie on its own thread, with commands left by other callers under lock_. Each turn of
 * run takes the newest commands, applies a seek before a change of play or pause, refills the
 * sound queue, and then does one step: search for a seek's picture, show that picture, or play on.
 * Decoded pictures wait as pending until the clock reaches their time, then go to the sink through
 * prepare and show. The clock follows the sound while it lasts and the wall clock otherwise. begin
 * must come after open, since it sets the sink before the thread starts.
 */
#include "media/video/movie_engine.h"

#include <algorithm>
#include <vector>

#include "media/audio/audio_time.h"
#include "media/audio/decoding/audio_decoder.h"
#include "media/audio/output/audio_output.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/system_heap_threads.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

constexpr size_t kSoundBufferFrames = 2048;
constexpr int kSoundChannels = 2;
// Well below the sound queued ahead (four buffers, some 180 ms), so that
// the sound never runs dry while the thread waits for a picture.
constexpr double kLongestWaitMs = 10.0;
constexpr double kIdleWaitMs = 20.0;
// How long one turn may decode towards the picture of a seek before the
// thread looks at its commands again.
constexpr double kSeekSliceMs = 20.0;
// A late picture is dropped only while another was shown this recently:
// a decoder too slow for every picture still shows some.
constexpr double kStillFreshMs = 250.0;

}  // namespace

std::unique_ptr<MovieEngine> MovieEngine::open(const std::u16string& name, std::string& error) {
  FoundMedia found;
  if (!findMedia(name, found, error)) return nullptr;
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::open(found, error);
  if (!decoder) return nullptr;
  std::unique_ptr<MovieEngine> engine(new MovieEngine());
  engine->decoder_ = std::move(decoder);
  // From here on nothing makes the open fail: without a sound stream, a sound decoder or a voice,
  // the movie plays silently by the wall clock, and voice_ stays null.
  if (!engine->decoder_->hasSound()) return engine;
  std::string soundError;
  std::unique_ptr<AudioDecoder> sound = found.bytes ? AudioDecoder::openMemory(found.bytes, kSoundChannels, soundError)
                                                    : AudioDecoder::openFile(found.path, kSoundChannels, soundError);
  if (!sound) {
    logPrintf(kLogInfo, "video: the sound of '%s' cannot be played: %s", wideStringToUtf8(name).c_str(),
              soundError.c_str());
    return engine;
  }
  std::unique_ptr<AudioVoice> voice = audioOutput().createVoice(sound->sampleRate(), false);
  if (!voice) return engine;
  engine->soundRate_ = sound->sampleRate();
  engine->sound_ = std::move(sound);
  engine->voice_ = std::move(voice);
  return engine;
}

MovieEngine::MovieEngine() : AThread("movie decoder") {}

MovieEngine::~MovieEngine() {
  {
    // Set under the lock, so that the thread cannot test its wait condition, miss the change and
    // then sleep through the notification.
    std::lock_guard<std::mutex> hold(lock_);
    stopAsked_ = true;
  }
  wake_.notify_all();
  stop();
  std::lock_guard<std::mutex> hold(lock_);
  voice_.reset();
}

bool MovieEngine::begin(FrameSink* sink, bool picturesBeforePlay) {
  sink_ = sink;
  picturesBeforePlay_ = picturesBeforePlay;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Fills the sound queue before the thread exists. The clock is not running yet, so the voice
    // is left paused.
    restartSound(0);
  }
  return start();
}

void MovieEngine::play() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    wantPlaying_ = true;
    everPlayed_ = true;
    ++playRequests_;
  }
  wake_.notify_all();
}

void MovieEngine::pause() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    wantPlaying_ = false;
  }
  wake_.notify_all();
}

void MovieEngine::seek(int64_t milliseconds) {
  milliseconds = std::max<int64_t>(0, milliseconds);
  if (lengthKnown()) milliseconds = std::min(milliseconds, durationMs());
  {
    std::lock_guard<std::mutex> hold(lock_);
    // positionMs answers with the target until the picture is found, so the position does not jump
    // back meanwhile. A second seek before the thread looks simply replaces the first.
    wantSeek_ = milliseconds;
    seekShownAs_ = milliseconds;
  }
  wake_.notify_all();
}

void MovieEngine::setGain(float gain) {
  std::lock_guard<std::mutex> hold(lock_);
  if (voice_) voice_->setGain(gain);
}

int64_t MovieEngine::positionMs() {
  std::lock_guard<std::mutex> hold(lock_);
  int64_t position = seekShownAs_ >= 0 ? seekShownAs_ : clockMs();
  position = std::max<int64_t>(0, position);
  return lengthKnown() ? std::min(position, durationMs()) : position;
}

MovieCounts MovieEngine::counts() const { return {decoded_.load(), shown_.load(), dropped_.load()}; }

int64_t MovieEngine::clockMs() {
  // With sound at 44100 Hz started at frame 441000, 22050 frames played give 10500 ms. Without it,
  // a base of 5000 and 250 ms of running give 5250; while stopped the base alone is the time.
  if (soundActive_) return framesToMilliseconds(soundStartFrame_ + voice_->playedFrames(), soundRate_);
  const double running = running_ ? elapsedMilliseconds() - wallStartMs_ : 0.0;
  return wallBaseMs_ + static_cast<int64_t>(running);
}

void MovieEngine::startClock() {
  // At the end the clock stays there until a seek.
  if (running_ || atEnd_) return;
  running_ = true;
  wallStartMs_ = elapsedMilliseconds();
  if (soundActive_) voice_->play();
}

void MovieEngine::stopClock() {
  if (!running_) return;
  // The time must be read while running_ is still true, or the stretch since wallStartMs_ would be
  // lost.
  wallBaseMs_ = clockMs();
  running_ = false;
  if (soundActive_) voice_->pause();
}

void MovieEngine::restartSound(int64_t milliseconds) {
  wallBaseMs_ = milliseconds;
  wallStartMs_ = elapsedMilliseconds();
  if (!voice_) return;
  // A flushed voice keeps whether it runs: it runs only with the clock.
  voice_->flush();
  if (!running_) voice_->pause();
  const int64_t frame = millisecondsToFrames(milliseconds, soundRate_);
  sound_->seekFrame(frame);
  soundStartFrame_ = frame;
  soundSourceEnded_ = false;
  soundActive_ = true;
  feedSound();
}

void MovieEngine::feedSound() {
  if (!voice_ || !soundActive_) return;
  soundSamples_.resize(kSoundBufferFrames * kSoundChannels);
  int queued = voice_->reclaim();
  // Tops the queue up to kBufferCount. A read of 0 frames marks the source as ended, but
  // soundActive_ stays true until the voice has played what is queued.
  while (queued < AudioVoice::kBufferCount && !soundSourceEnded_) {
    const size_t frames = sound_->read(soundSamples_.data(), kSoundBufferFrames);
    if (frames == 0) {
      soundSourceEnded_ = true;
      break;
    }
    if (!voice_->queue(soundSamples_.data(), frames)) break;
    ++queued;
  }
  // The sound heard to its end: the wall clock goes on from there.
  if (soundSourceEnded_ && voice_->drained()) {
    // The base is taken while soundActive_ is still true, so clockMs gives the sound's last
    // position and the time goes on without a jump.
    wallBaseMs_ = clockMs();
    wallStartMs_ = elapsedMilliseconds();
    soundActive_ = false;
  }
}

int MovieEngine::run() {
  // Nothing the thread makes refers to a script record.
  useSystemHeapOnThisThread();
  if (picturesBeforePlay_) beginSeek(0);
  uint64_t playsSeen = 0;
  while (true) {
    int64_t seekTo = -1;
    bool wantPlaying = false;
    uint64_t plays = 0;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (stopAsked_) break;
      seekTo = wantSeek_;
      wantSeek_ = -1;
      wantPlaying = wantPlaying_;
      plays = playRequests_;
    }
    // The seek comes first because it clears atEnd_: a seek and a play taken in the same turn then
    // play from the new place instead of reporting the end again.
    if (seekTo >= 0) beginSeek(seekTo);
    if (wantPlaying != playing_) {
      playing_ = wantPlaying;
      std::lock_guard<std::mutex> hold(lock_);
      // While a seek is under way the clock stays stopped; seekStep starts it once the search is
      // over, if playing_ is still set.
      if (!seeking_) playing_ ? startClock() : stopClock();
    }
    // A play at the end of the media reaches the end again at once.
    if (plays != playsSeen) {
      playsSeen = plays;
      if (playing_ && atEnd_) endReached_ = true;
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      feedSound();
    }
    double waitMs = kIdleWaitMs;
    if (seeking_) {
      waitMs = seekStep();
    } else if (showForced_) {
      waitMs = showPending() ? 0.0 : 2.0;
    } else if (playing_) {
      waitMs = playStep();
    }
    sink_->idle();
    if (waitMs <= 0.0) continue;
    std::unique_lock<std::mutex> waiting(lock_);
    // The condition names each command the loop takes, so one that arrived during the turn ends
    // the wait at once.
    wake_.wait_for(waiting, std::chrono::microseconds(static_cast<int64_t>(waitMs * 1000.0)),
                   [&] { return stopAsked_ || wantSeek_ >= 0 || wantPlaying_ != playing_ || playRequests_ != playsSeen; });
  }
  return 0;
}

void MovieEngine::beginSeek(int64_t milliseconds) {
  decoder_->seek(milliseconds);
  pending_ = prepared_ = showForced_ = false;
  picturesEnded_ = atEnd_ = false;
  seeking_ = true;
  seekTargetMs_ = milliseconds;
  lastPictureEndMs_ = 0;
  std::lock_guard<std::mutex> hold(lock_);
  // Before the first play, a found picture is shown only if begin was told so.
  showWhenFound_ = everPlayed_ || picturesBeforePlay_;
  // The sound waits for the picture.
  running_ = false;
  restartSound(milliseconds);
}

double MovieEngine::seekStep() {
  const double start = elapsedMilliseconds();
  const double interval = decoder_->frameIntervalMs();
  bool found = false;
  while (!found) {
    int64_t timeMs = 0;
    // hasPicture is false if nothing was decoded since the seek; then there is nothing to show.
    // Otherwise pendingTimeMs_ still holds the last picture's time from an earlier pass.
    if (!decoder_->next(timeMs)) {
      // Past the last picture: the last one is what the time shows.
      picturesEnded_ = true;
      pending_ = decoder_->hasPicture();
      found = true;
      break;
    }
    ++decoded_;
    pendingTimeMs_ = timeMs;
    lastPictureEndMs_ = timeMs + static_cast<int64_t>(interval);
    // Takes the first picture no more than half an interval early: at 40 ms and a target of 1000,
    // one at 980 is taken, one at 960 is passed over.
    if (static_cast<double>(timeMs) + interval / 2.0 >= static_cast<double>(seekTargetMs_)) {
      pending_ = true;
      found = true;
    } else if (elapsedMilliseconds() - start > kSeekSliceMs) {
      // No wait is asked for, so run looks at its commands and comes straight back, or begins a
      // newer seek instead.
      return 0.0;
    }
  }
  seeking_ = false;
  prepared_ = false;
  showForced_ = pending_ && showWhenFound_;
  if (!pending_ || !showWhenFound_) pending_ = false;
  std::lock_guard<std::mutex> hold(lock_);
  // If another seek has arrived meanwhile, its target must stay the reported position.
  if (wantSeek_ < 0) seekShownAs_ = -1;
  if (playing_) startClock();
  return 0.0;
}

bool MovieEngine::showPending() {
  // A picture is scaled once; prepared_ remembers it across turns, and a sink without a free
  // buffer is asked again later.
  if (!prepared_) prepared_ = sink_->prepare(*decoder_);
  if (!prepared_) return false;
  sink_->show(pendingTimeMs_);
  ++shown_;
  lastShownWallMs_ = elapsedMilliseconds();
  pending_ = prepared_ = showForced_ = false;
  return true;
}

double MovieEngine::playStep() {
  const double interval = decoder_->frameIntervalMs();
  if (!pending_ && !picturesEnded_) {
    int64_t timeMs = 0;
    if (decoder_->next(timeMs)) {
      ++decoded_;
      pending_ = true;
      prepared_ = false;
      pendingTimeMs_ = timeMs;
      lastPictureEndMs_ = std::max(lastPictureEndMs_, timeMs + static_cast<int64_t>(interval));
    } else {
      picturesEnded_ = true;
    }
  }
  // Scaling is done ahead of time, so that when the picture falls due only show is left to do.
  if (pending_ && !prepared_) prepared_ = sink_->prepare(*decoder_);
  int64_t now = 0;
  bool soundPlaying = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    now = clockMs();
    soundPlaying = soundActive_;
  }
  if (pending_) {
    if (now < pendingTimeMs_) return std::min(static_cast<double>(pendingTimeMs_ - now), kLongestWaitMs);
    // At 40 ms a picture, one due at 1000 is late from 1040 on. Dropping it asks for no wait, so
    // the next picture is decoded at once to catch up.
    const bool late = static_cast<double>(now) >= static_cast<double>(pendingTimeMs_) + interval;
    if (late && elapsedMilliseconds() - lastShownWallMs_ < kStillFreshMs) {
      ++dropped_;
      pending_ = prepared_ = false;
      return 0.0;
    }
    // Not yet prepared: the window thread still holds the buffer.
    return showPending() ? 0.0 : 2.0;
  }
  if (atEnd_) return kIdleWaitMs;
  // The end waits for both the sound and the last picture's full interval, so sound longer than
  // the pictures is heard out.
  if (soundPlaying || now < lastPictureEndMs_) return kLongestWaitMs;
  atEnd_ = true;
  endReached_ = true;
  // The clock stops at the end: the movie's length, or where its last
  // picture ends when the container tells none.
  std::lock_guard<std::mutex> hold(lock_);
  wallBaseMs_ = durationMs() > 0 ? durationMs() : lastPictureEndMs_;
  running_ = false;
  return kIdleWaitMs;
}

}  // namespace quarix
