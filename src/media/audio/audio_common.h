#pragma once
// The player behind every script audio object: its settings, a small state
// machine, the sub-sound (track) bookkeeping and its tags. Operations answer
// 0 for success and -1 for failure or "not supported"; queries write their
// value through an out-argument. Players are made, used and updated on the
// window thread.

#include <cstdint>
#include <map>
#include <string>

namespace quarix {

enum AudioState : int32_t {
  kAudioNew = 0,
  kAudioPlaying = 1,
  kAudioPaused = 2,
  kAudioStopped = 3,
  kAudioLoading = 4,
};

class AudioCommon {
public:
  using FrameCallback = void (*)(void* owner);

  AudioCommon() = default;
  virtual ~AudioCommon();
  AudioCommon(const AudioCommon&) = delete;
  AudioCommon& operator=(const AudioCommon&) = delete;

  virtual int32_t stop();
  virtual int32_t update();
  virtual int32_t play();
  virtual int32_t pause();
  virtual int32_t halt();
  // Milliseconds are 64-bit: a long sound's frames times 1000 outgrow 32 bits.
  virtual int32_t seek(int64_t milliseconds);
  virtual int32_t position(int64_t& milliseconds);
  virtual int32_t duration(int64_t& milliseconds);
  virtual int32_t setVolume(float volume);
  virtual int32_t setPan(float pan);
  virtual int32_t setPitch(float pitch);
  virtual int32_t setTempo(float tempo);
  virtual int32_t setPriority(float priority);
  virtual int32_t setOption(int32_t option);
  virtual int32_t setDelay(int32_t milliseconds);
  virtual int32_t setLooping(bool looping);
  virtual int32_t getBpm(float& bpm);
  virtual int32_t getFrequency(float& frequency);
  virtual int32_t getChannels(int32_t& channels);
  virtual int32_t getSubSoundCount(int32_t& count);
  virtual int32_t getCurrentSubSound(int32_t& index);
  virtual int32_t setCurrentSubSound(int32_t index);
  virtual void clearTags();
  virtual void eraseTag(const std::u16string& name);
  virtual std::u16string getTag(const std::u16string& name);
  // A new name is stored; a known one gets the value appended to its text.
  virtual void setTag(const std::u16string& name, const std::u16string& value);
  // `count` magnitudes spanning 0 .. rate/2 for one channel.
  virtual int32_t spectrum(float* values, int32_t count, int32_t channelOffset);

  // The script object this player reports to, or null. It is kept hidden
  // from the collector: the object owns the player, not the other way round.
  void setOwner(void* owner);
  void* owner() const;

  int32_t state = kAudioNew;
  float volume = 1.0f;
  float pan = 0.0f;
  float pitch = 1.0f;
  float tempo = 1.0f;
  float bpm = 0.0f;
  float baseFrequency = 0.0f;
  float priority = 0.5f;
  int32_t option = 0;
  int32_t delay = 0;
  int32_t channels = 0;
  bool looping = false;
  bool ended = false;
  bool starving = false;
  bool playWhenLoaded = false;
  int32_t subSoundCount = 0;
  int32_t currentSubSound = 0;
  std::map<std::u16string, std::u16string> tags;
  FrameCallback frameCallback = nullptr;
  bool is3d = false;
  bool nonBlocking = false;

private:
  uintptr_t hiddenOwner_ = 0;
};

}  // namespace quarix
