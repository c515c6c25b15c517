#pragma once
// The one player behind both behaviours of the audio objects:
//
// - streamed (every sound but MPEG-4 audio): opened in state 2, or 4 while
//   an open without blocking runs; the "channel" (what playing needs) is
//   made by the first play, and operations that need it fail before; a
//   looping sound loops without a gap and posts on_complete only when it
//   stops; pan is a left/right balance.
// - MPEG-4 (".m4a", ".m4b", ".m4p"): starts in state 0, paused, its first
//   buffers queued; at the end of each pass it posts on_complete and then
//   rewinds (looping) or pauses; pan is stored and ignored; no spectrum.
//
// The sound is decoded and fed to the output by the feeding thread; the
// player's lock guards everything the two threads share (the decoder, the
// voice, the stream position), so a seek never meets a refill half done.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "media/audio/audio_common.h"
#include "media/audio/audio_effects.h"

namespace quarix {

class AudioDecoder;
class AudioVoice;
class PitchShifter;
class SpectrumHistory;
struct OpenJob;

enum class AudioBehaviour { kStreamed, kMpeg4 };

class AudioPlayer final : public AudioCommon {
public:
  // Null when the sound cannot be opened (the cause logged). An open
  // without blocking answers at once and completes on a thread of its own.
  static AudioPlayer* create(const std::u16string& name, void* owner, bool is3d, bool nonBlocking, AudioBehaviour behaviour);
  ~AudioPlayer() override;

  int32_t update() override;
  int32_t play() override;
  int32_t pause() override;
  int32_t halt() override { return 0; }
  int32_t seek(int64_t milliseconds) override;
  int32_t position(int64_t& milliseconds) override;
  int32_t duration(int64_t& milliseconds) override;
  int32_t setVolume(float value) override;
  int32_t setPan(float value) override;
  int32_t setPitch(float value) override;
  int32_t setTempo(float value) override;
  int32_t setPriority(float value) override;
  int32_t setDelay(int32_t milliseconds) override;
  int32_t setLooping(bool value) override;
  int32_t setCurrentSubSound(int32_t index) override;
  int32_t spectrum(float* values, int32_t count, int32_t channelOffset) override;

  AudioBehaviour behaviour() const { return behaviour_; }
  // 3-D players: where the sound is heard from.
  void place(const float position[3], const float velocity[3]);
  // The effect units the sound goes through; sent to the output when they
  // differ from those it has.
  void setEffects(const AudioEffects& effects);
  // What blockers let through of the direct and the reverberant sound.
  void setOcclusion(float direct, float reverb);

  // The feeding thread's turn: releases the buffers heard, decodes into the
  // free ones and notes an end that has been heard.
  void feed();

private:
  AudioPlayer(AudioBehaviour behaviour, std::u16string name);
  // Takes the opened decoder: the voice, the first buffers, the sound's facts.
  bool attach(std::unique_ptr<AudioDecoder> decoder);
  void readTags();
  int32_t outputChannels() const { return is3d ? 1 : 2; }
  // With the lock held.
  void fill();
  // The next frames of the sound as they are to be heard: decoded (a
  // looping streamed sound going on from its start) and shifted in pitch.
  size_t produce(float* out, size_t frames);
  size_t decode(float* out, size_t frames);
  void restartAt(int64_t frame);
  int64_t heardFrame();
  bool hasChannel() const { return behaviour_ == AudioBehaviour::kMpeg4 || channelMade_; }
  void completeOpen();
  // Makes, sets or drops the pitch shifter for `pitch`; true when that
  // changes what is heard.
  bool applyPitch();
  // A sound of tracks goes on into the next one when one ends: with the
  // lock held, the track being heard catches up with those decoded.
  void followTracks();

  const AudioBehaviour behaviour_;
  const std::u16string name_;
  std::mutex lock_;
  std::unique_ptr<AudioDecoder> decoder_;
  std::unique_ptr<AudioVoice> voice_;
  std::unique_ptr<PitchShifter> shifter_;   // while the pitch is not 1
  std::unique_ptr<SpectrumHistory> history_;  // from the first spectrum asked for
  int32_t rate_ = 0;
  int64_t lengthFrames_ = -1;
  int64_t queueStart_ = 0;  // the sound's frame where the voice's queue began
  int64_t queuedSinceFlush_ = 0;  // frames given to the voice since then
  bool sourceEnded_ = false;
  bool wrapped_ = false;     // a looping sound went past its end since queueStart_
  bool running_ = false;     // the voice was told to play
  bool channelMade_ = false;
  bool endNoted_ = false;
  std::atomic<bool> endHeard_{false};
  std::shared_ptr<OpenJob> openJob_;
  AudioEffects effects_;
  float occlusion_[2] = {1.0f, 1.0f};
  // Where decoding went on into a next track, in frames decoded since the
  // voice's queue began.
  struct TrackStart {
    int64_t at;
    int32_t track;
    int64_t frames;
  };
  std::deque<TrackStart> trackStarts_;
  int32_t heardTrack_ = 0;
  int64_t decodedSinceFlush_ = 0;
};

// Every live player in order of creation: streamed players first, then
// MPEG-4 ones, each updated once (the per-turn audio update).
void updateAllAudioPlayers();

}  // namespace quarix
