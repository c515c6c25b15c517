/*
 * Decodes a sound into short buffers, queues them on an output voice, and turns what the voice has
 * played back into positions, track changes and end events. Samples go from decoder_ through
 * decode, produce and fill to voice_; feed, on the feeding thread, and restartAt, on its caller's,
 * both drive that path under lock_. An end travels the other way: feed raises endHeard_, and
 * update moves it to ended and posts the event. Setters such as setVolume keep their value even
 * without a channel, and play sends it on when it makes one.
 */
#include "media/audio/audio_player.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "media/audio/audio_events.h"
#include "media/audio/audio_feeder.h"
#include "media/audio/audio_time.h"
#include "media/audio/decoding/audio_decoder.h"
#include "media/audio/decoding/sound_source.h"
#include "media/audio/dsp/pitch_shifter.h"
#include "media/audio/dsp/spectrum.h"
#include "media/audio/output/audio_output.h"
#include "support/log.h"
#include "support/service_registry.h"
#include "support/text_encoding.h"
#include "support/threads.h"

namespace quarix {

// An open without blocking: its thread fills it in, the player takes it at
// an update. Shared, since the player may go before the thread ends.
struct OpenJob {
  // Guards done, decoder and error, which the opening thread writes and completeOpen reads; name
  // and channels are set before that thread starts.
  std::mutex lock;
  bool done = false;
  std::unique_ptr<AudioDecoder> decoder;
  std::string error;
  std::u16string name;
  int channels = 2;
};

namespace {

// At 44.1 kHz this is about 23 ms of sound, several passes of the feeding thread.
constexpr size_t kBufferFrames = 1024;

// An event is dropped quietly when there is no owner or no poster, so callers check neither.
void post(void (AudioEventPoster::*poster)(void*), void* owner) {
  if (owner == nullptr) return;
  if (AudioEventPoster* events = services().find<AudioEventPoster>()) (events->*poster)(owner);
}

void logOpenFailure(const std::u16string& name, const std::string& error) {
  logPrintf(kLogWarning, "audio: cannot open '%s': %s", wideStringToUtf8(name).c_str(), error.c_str());
}

void runOpenJob(void* parameter) {
  // The thread takes one raw pointer, so the shared_ptr itself travels on the heap; the copy made
  // here keeps the job alive once that carrier is deleted, even if the player has gone.
  auto* held = static_cast<std::shared_ptr<OpenJob>*>(parameter);
  std::shared_ptr<OpenJob> job = *held;
  delete held;
  std::string error;
  // The slow open runs without the lock, so completeOpen can look at done on every update without
  // waiting for it.
  std::unique_ptr<AudioDecoder> decoder = openSound(job->name, job->channels, error);
  std::lock_guard<std::mutex> hold(job->lock);
  job->decoder = std::move(decoder);
  job->error = error;
  job->done = true;
}

std::u16string upperCased(const std::string& key) {
  std::string upper = key;
  // The cast matters: toupper is undefined for the negative values that bytes above 127 have where
  // char is signed.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return utf8StringToWide(upper);
}

}  // namespace

AudioPlayer* AudioPlayer::create(const std::u16string& name, void* owner, bool is3d, bool nonBlocking,
                                 AudioBehaviour behaviour) {
  // The MPEG-4 behaviour opens every sound at once, in 2-D.
  if (behaviour == AudioBehaviour::kMpeg4) is3d = nonBlocking = false;
  std::unique_ptr<AudioDecoder> decoder;
  // A blocking open comes before the player exists, so a failure leaves nothing to unregister.
  if (!nonBlocking) {
    std::string error;
    decoder = openSound(name, is3d ? 1 : 2, error);
    if (!decoder) {
      logOpenFailure(name, error);
      return nullptr;
    }
  }
  auto* player = new AudioPlayer(behaviour, name);
  player->setOwner(owner);
  // Must be set before outputChannels is used: the decoder is opened for one channel in 3-D and
  // two otherwise, and fill sizes its buffers by the same rule.
  player->is3d = is3d;
  player->nonBlocking = nonBlocking;
  player->state = behaviour == AudioBehaviour::kMpeg4 ? kAudioNew : nonBlocking ? kAudioLoading : kAudioPaused;
  // The feeding thread may reach the player from here on; feed does nothing until attach has set
  // voice_.
  addAudioPlayer(player);
  if (nonBlocking) {
    player->openJob_ = std::make_shared<OpenJob>();
    player->openJob_->name = name;
    player->openJob_->channels = player->outputChannels();
    startThread(&runOpenJob, new std::shared_ptr<OpenJob>(player->openJob_), 0);
    return player;
  }
  player->attach(std::move(decoder));
  return player;
}

AudioPlayer::AudioPlayer(AudioBehaviour behaviour, std::u16string name) : behaviour_(behaviour), name_(std::move(name)) {}

AudioPlayer::~AudioPlayer() {
  // Leaving the list comes first, without lock_ held: the feeding thread takes the list's lock and
  // then lock_, so the opposite order could deadlock.
  removeAudioPlayer(this);
  std::lock_guard<std::mutex> hold(lock_);
  voice_.reset();
  decoder_.reset();
}

bool AudioPlayer::attach(std::unique_ptr<AudioDecoder> decoder) {
  std::unique_ptr<AudioVoice> voice = audioOutput().createVoice(decoder->sampleRate(), is3d);
  if (!voice) return false;
  {
    // decoder_ and voice_ appear under one hold of the lock, so feed cannot find a voice without
    // its decoder.
    std::lock_guard<std::mutex> hold(lock_);
    decoder_ = std::move(decoder);
    voice_ = std::move(voice);
    rate_ = decoder_->sampleRate();
    lengthFrames_ = decoder_->lengthFrames();
    subSoundCount = decoder_->subSoundCount();
    // A track chosen while the sound was opening is where it starts.
    if (currentSubSound >= subSoundCount) currentSubSound = 0;
    if (currentSubSound > 0 && decoder_->selectSubSound(currentSubSound)) {
      heardTrack_ = currentSubSound;
      lengthFrames_ = decoder_->lengthFrames();
    }
    voice_->setGain(volume);
    voice_->setRate(tempo);
    if (!(effects_ == AudioEffects{})) voice_->setEffects(effects_);
    voice_->setOcclusion(occlusion_[0], occlusion_[1]);
    // The first buffers are ready before play is asked for.
    fill();
  }
  baseFrequency = static_cast<float>(rate_);
  if (behaviour_ == AudioBehaviour::kMpeg4) channels = decoder_->sourceChannels();
  readTags();
  return true;
}

void AudioPlayer::readTags() {
  for (const auto& [key, value] : decoder_->metadata()) setTag(upperCased(key), utf8StringToWide(value));
}

void AudioPlayer::completeOpen() {
  std::unique_ptr<AudioDecoder> decoder;
  std::string error;
  {
    std::lock_guard<std::mutex> hold(openJob_->lock);
    if (!openJob_->done) return;
    decoder = std::move(openJob_->decoder);
    error = openJob_->error;
  }
  // Comes after the block above because it may free the job, and with it the mutex that was locked
  // there.
  openJob_.reset();
  if (!decoder) {
    // Nothing more will come: the player stays silent and stops asking.
    logOpenFailure(name_, error);
    state = kAudioStopped;
    playWhenLoaded = false;
    return;
  }
  attach(std::move(decoder));
  state = kAudioPaused;
  post(&AudioEventPoster::postLoad, owner());
  // state has already left kAudioLoading; otherwise play would only set playWhenLoaded again.
  if (playWhenLoaded) {
    playWhenLoaded = false;
    play();
  }
}

int32_t AudioPlayer::update() {
  // Read and cleared in one step, so an end raised by the feeding thread just afterwards is kept
  // for the next update.
  if (endHeard_.exchange(false)) ended = true;
  void* object = owner();
  if (behaviour_ == AudioBehaviour::kMpeg4) {
    // Without an owner the end stays pending in ended, and neither the rewind nor the pause
    // happens.
    if (object == nullptr) return 0;
    if (frameCallback != nullptr) frameCallback(object);
    if (!ended) return 0;
    post(&AudioEventPoster::postComplete, object);
    ended = false;
    // seek(0) refills the voice and, with running_ still set, plays on. pause leaves endNoted_
    // set, which makes the next play start from the beginning.
    if (looping) {
      seek(0);
    } else {
      pause();
    }
    return 0;
  }
  if (object != nullptr) {
    if (frameCallback != nullptr) frameCallback(object);
    if (ended) {
      post(&AudioEventPoster::postComplete, object);
      ended = false;
    }
  }
  if (state == kAudioLoading && openJob_) {
    completeOpen();
    if (state == kAudioLoading) {
      post(&AudioEventPoster::postLoading, object);
      return -1;
    }
  }
  // The heard track changes as playback moves on, so currentSubSound is brought up to date here
  // even when no position is asked for.
  if (subSoundCount > 0 && voice_ && hasChannel()) {
    std::lock_guard<std::mutex> hold(lock_);
    followTracks();
    currentSubSound = heardTrack_;
  }
  return 0;
}

int32_t AudioPlayer::play() {
  // A play during opening is only remembered: completeOpen carries it out, and pause withdraws it.
  if (state == kAudioLoading) {
    playWhenLoaded = true;
    return 0;
  }
  state = kAudioPlaying;
  if (!voice_) return -1;
  if (!channelMade_) {
    // Set before the setters below are called, since without a channel they would store the value
    // and not touch the voice.
    channelMade_ = true;
    {
      // The first buffers were made before the balance and the pitch were
      // known.
      std::lock_guard<std::mutex> hold(lock_);
      if (pan != 0.0f || (pitch != 1.0f && behaviour_ == AudioBehaviour::kStreamed)) {
        applyPitch();
        restartAt(0);
      }
    }
    // lock_ must be free by now, as these setters take it themselves and std::mutex is not
    // recursive. setPan gets the value already stored, so it sees no change and does not rebuild
    // the buffers a second time.
    setLooping(looping);
    setPan(pan);
    setPitch(pitch);
    setTempo(tempo);
    setVolume(volume);
    setPriority(priority);
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    // A sound heard to its end starts again from the beginning.
    if (endNoted_) restartAt(0);
    // Remembered so that restartAt knows whether to start the voice again after flushing it.
    running_ = true;
    voice_->play();
  }
  wakeAudioFeeder();
  return 0;
}

int32_t AudioPlayer::pause() {
  playWhenLoaded = false;
  // During opening the state must stay kAudioLoading, or update would no longer call completeOpen.
  if (state != kAudioLoading) state = kAudioPaused;
  if (!voice_ || !hasChannel()) return -1;
  std::lock_guard<std::mutex> hold(lock_);
  running_ = false;
  voice_->pause();
  return 0;
}

// Drops what is queued and decodes again from the given frame of the heard track. Needs lock_ held
// and voice_ set. The frame counters return to zero with the flush, because they are compared with
// the voice's played count.
void AudioPlayer::restartAt(int64_t frame) {
  // Has to precede the flush: the played count tells which track was being heard.
  followTracks();
  if (!trackStarts_.empty()) {
    // Decoding went on past the track heard: it starts again there.
    trackStarts_.clear();
    decoder_->selectSubSound(heardTrack_);
  }
  // A length of zero or less sets no upper limit on the frame.
  if (lengthFrames_ > 0) frame = std::min(frame, lengthFrames_);
  voice_->flush();
  queuedSinceFlush_ = 0;
  decodedSinceFlush_ = 0;
  decoder_->seekFrame(frame);
  queueStart_ = frame;
  if (shifter_) shifter_->clear();
  if (history_) history_->restart(0);
  // An end noted before the jump no longer counts, not even one that update has yet to collect.
  sourceEnded_ = wrapped_ = endNoted_ = false;
  endHeard_ = false;
  fill();
  if (running_) voice_->play();
}

int32_t AudioPlayer::seek(int64_t milliseconds) {
  if (!voice_ || !hasChannel()) return -1;
  {
    std::lock_guard<std::mutex> hold(lock_);
    restartAt(millisecondsToFrames(std::max<int64_t>(0, milliseconds), rate_));
  }
  // restartAt cleared endHeard_; this drops an end update had already taken over, so no late
  // on_complete follows the seek.
  ended = false;
  wakeAudioFeeder();
  return 0;
}

int64_t AudioPlayer::heardFrame() {
  followTracks();
  int64_t frame = queueStart_ + voice_->playedFrames();
  if (lengthFrames_ <= 0) return frame;
  // A decoder may give a few frames less than the container's length (a
  // codec's padding): a sound heard to its end is at its end.
  if (endNoted_) return lengthFrames_;
  // With a length of 1000, a queue begun at 900 and 300 frames played, the sum is 1200 and the
  // position 200. Without a wrap it would be held at 1000.
  if (wrapped_ && frame >= lengthFrames_) return frame % lengthFrames_;
  return std::min(frame, lengthFrames_);
}

int32_t AudioPlayer::position(int64_t& milliseconds) {
  if (!voice_ || !hasChannel()) return -1;
  std::lock_guard<std::mutex> hold(lock_);
  milliseconds = framesToMilliseconds(heardFrame(), rate_);
  return 0;
}

int32_t AudioPlayer::duration(int64_t& milliseconds) {
  // lengthFrames_ starts at -1, and a negative length is answered as unknown; zero gives 0 ms.
  if (!voice_ || lengthFrames_ < 0) return -1;
  milliseconds = framesToMilliseconds(lengthFrames_, rate_);
  return 0;
}

int32_t AudioPlayer::setVolume(float value) {
  // The value is kept even when -1 is returned.
  AudioCommon::setVolume(value);
  if (!voice_ || !hasChannel()) return -1;
  std::lock_guard<std::mutex> hold(lock_);
  voice_->setGain(volume);
  return 0;
}

int32_t AudioPlayer::setPan(float value) {
  if (behaviour_ == AudioBehaviour::kMpeg4) return AudioCommon::setPan(value);
  // Locked before the store, because fill reads pan on the feeding thread.
  std::lock_guard<std::mutex> hold(lock_);
  const bool changed = value != pan;
  AudioCommon::setPan(value);
  if (!voice_ || !hasChannel()) return -1;
  // The queued buffers carry the old balance: they are made again from
  // what is being heard.
  if (changed && !sourceEnded_) restartAt(heardFrame());
  return 0;
}

int32_t AudioPlayer::setPitch(float value) {
  // The MPEG-4 behaviour stores the pitch and plays on unchanged.
  if (behaviour_ == AudioBehaviour::kMpeg4) return AudioCommon::setPitch(value);
  std::lock_guard<std::mutex> hold(lock_);
  AudioCommon::setPitch(value);
  if (!voice_ || !hasChannel()) return -1;
  // Like a new balance, a new pitch is heard at once.
  if (applyPitch() && !sourceEnded_) restartAt(heardFrame());
  return 0;
}

bool AudioPlayer::applyPitch() {
  // No shifter stands for a pitch of 1. Going from 1 to 1.5 makes one, and going back to 1 drops
  // it, after which produce reads from decode directly.
  const float current = shifter_ ? shifter_->pitch() : 1.0f;
  if (pitch == current) return false;
  if (pitch == 1.0f) {
    shifter_.reset();
  } else {
    if (!shifter_) shifter_ = std::make_unique<PitchShifter>(rate_, outputChannels());
    shifter_->setPitch(pitch);
  }
  return true;
}

int32_t AudioPlayer::spectrum(float* values, int32_t count, int32_t channelOffset) {
  if (behaviour_ == AudioBehaviour::kMpeg4 || !voice_ || !hasChannel()) return -1;
  std::lock_guard<std::mutex> hold(lock_);
  // What is heard is recorded from the first spectrum on: at first, silence.
  if (!history_) {
    history_ = std::make_unique<SpectrumHistory>(outputChannels());
    // Starts at the count of frames already queued, so that recorded frames and playedFrames are
    // on the same scale.
    history_->restart(queuedSinceFlush_);
  }
  return history_->analyse(voice_->playedFrames(), channelOffset, count, values) ? 0 : -1;
}

int32_t AudioPlayer::setTempo(float value) {
  AudioCommon::setTempo(value);
  if (!voice_ || !hasChannel()) return -1;
  std::lock_guard<std::mutex> hold(lock_);
  // A tempo of zero or less reaches the voice as a thousandth of the normal rate.
  voice_->setRate(tempo > 0.0f ? tempo : 1e-3f);
  return 0;
}

// The output has no priorities to give: every voice is mixed.
int32_t AudioPlayer::setPriority(float value) { return AudioCommon::setPriority(value); }
int32_t AudioPlayer::setDelay(int32_t milliseconds) { return AudioCommon::setDelay(milliseconds); }

int32_t AudioPlayer::setLooping(bool value) {
  // decode reads looping on the feeding thread, so it changes only under the lock.
  std::lock_guard<std::mutex> hold(lock_);
  return AudioCommon::setLooping(value);
}

int32_t AudioPlayer::setCurrentSubSound(int32_t index) {
  // While the sound opens its tracks are not known yet: the index is
  // checked when it has opened.
  if (index < 0 || (index >= subSoundCount && state != kAudioLoading)) index = 0;
  currentSubSound = index;
  // The track is chosen before the first play too, so that play starts it.
  if (subSoundCount > 0 && voice_) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Cleared before restartAt, whose followTracks could otherwise replace the chosen track by
      // one decoded ahead.
      trackStarts_.clear();
      heardTrack_ = index;
      decoder_->selectSubSound(index);
      lengthFrames_ = decoder_->lengthFrames();
      restartAt(0);
    }
    ended = false;
    wakeAudioFeeder();
  }
  return voice_ && hasChannel() ? 0 : -1;
}

// If a track starts at 5000 decoded frames and 5200 have played, queueStart_ becomes -5000 and
// heardFrame gives 200. The loop passes over several short tracks if they all went by since the
// last call.
void AudioPlayer::followTracks() {
  const int64_t played = voice_->playedFrames();
  while (!trackStarts_.empty() && played >= trackStarts_.front().at) {
    const TrackStart& start = trackStarts_.front();
    // Frames heard from here on count from the track's start.
    queueStart_ = -start.at;
    heardTrack_ = start.track;
    lengthFrames_ = start.frames;
    trackStarts_.pop_front();
  }
}

void AudioPlayer::setEffects(const AudioEffects& effects) {
  std::lock_guard<std::mutex> hold(lock_);
  if (effects == effects_) return;
  // Kept even without a voice; attach hands it over when it has made one.
  effects_ = effects;
  if (voice_) voice_->setEffects(effects_);
}

void AudioPlayer::setOcclusion(float direct, float reverb) {
  std::lock_guard<std::mutex> hold(lock_);
  if (direct == occlusion_[0] && reverb == occlusion_[1]) return;
  occlusion_[0] = direct;
  occlusion_[1] = reverb;
  if (voice_) voice_->setOcclusion(direct, reverb);
}

void AudioPlayer::place(const float position[3], const float velocity[3]) {
  if (!voice_ || !is3d) return;
  std::lock_guard<std::mutex> hold(lock_);
  voice_->setPlacement({position[0], position[1], position[2]}, {velocity[0], velocity[1], velocity[2]});
}

void AudioPlayer::feed() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!voice_) return;
  fill();
  // An exhausted source is not yet a heard end, since queued buffers are still playing. endNoted_
  // limits this to one report, as the other two conditions can hold on later passes too.
  if (sourceEnded_ && !endNoted_ && voice_->drained()) {
    endNoted_ = true;
    endHeard_ = true;
  }
}

void AudioPlayer::fill() {
  std::vector<float> samples(kBufferFrames * outputChannels());
  int queued = voice_->reclaim();
  while (queued < AudioVoice::kBufferCount && !sourceEnded_) {
    const size_t frames = produce(samples.data(), kBufferFrames);
    // Only an empty result ends the source; a short buffer is still queued.
    if (frames == 0) {
      sourceEnded_ = true;
      break;
    }
    if (outputChannels() == 2 && behaviour_ == AudioBehaviour::kStreamed && pan != 0.0f) {
      // A pan of 0.5 gives left 0.5 and right 1.0: one side is turned down and the other is never
      // raised.
      const float balance = std::clamp(pan, -1.0f, 1.0f);
      const float left = std::min(1.0f, 1.0f - balance), right = std::min(1.0f, 1.0f + balance);
      for (size_t i = 0; i < frames; ++i) {
        samples[2 * i] *= left;
        samples[2 * i + 1] *= right;
      }
    }
    if (!voice_->queue(samples.data(), frames)) break;
    queuedSinceFlush_ += static_cast<int64_t>(frames);
    // Recorded after pitch and balance, so the spectrum shows the samples given to the voice.
    if (history_) history_->record(samples.data(), frames);
    ++queued;
  }
}

size_t AudioPlayer::decode(float* out, size_t frames) {
  size_t got = decoder_->read(out, frames);
  // The streamed behaviour loops in the decoder, without a gap; the MPEG-4
  // one ends each pass and is rewound by its update.
  if (got < frames && looping && behaviour_ == AudioBehaviour::kStreamed && decoder_->seekFrame(0)) {
    wrapped_ = true;
    got += decoder_->read(out + got * outputChannels(), frames - got);
  }
  // A disc plays on into its next track, without a gap.
  while (got < frames && !looping) {
    // Counts on from the last track decoded, which may be ahead of the one heard.
    const int32_t next = (trackStarts_.empty() ? heardTrack_ : trackStarts_.back().track) + 1;
    if (next >= decoder_->subSoundCount() || !decoder_->selectSubSound(next)) break;
    // decodedSinceFlush_ does not yet include this call: at 4096 with 300 frames got, the next
    // track starts at 4396.
    trackStarts_.push_back({decodedSinceFlush_ + static_cast<int64_t>(got), next, decoder_->lengthFrames()});
    got += decoder_->read(out + got * outputChannels(), frames - got);
  }
  decodedSinceFlush_ += static_cast<int64_t>(got);
  return got;
}

size_t AudioPlayer::produce(float* out, size_t frames) {
  if (!shifter_) return decode(out, frames);
  // The shifter draws its input through decode, so loops and track changes are joined before the
  // pitch is shifted.
  return shifter_->pull(out, frames, [this](float* into, size_t count) { return decode(into, count); });
}

void updateAllAudioPlayers() {
  // Walks a copy, so a player added during the loops does not disturb them and gets its first
  // update at the next call.
  const std::vector<AudioPlayer*> players = audioPlayers();
  for (AudioPlayer* player : players) {
    if (player->behaviour() == AudioBehaviour::kStreamed) player->update();
  }
  for (AudioPlayer* player : players) {
    if (player->behaviour() == AudioBehaviour::kMpeg4) player->update();
  }
}

}  // namespace quarix
