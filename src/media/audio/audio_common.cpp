/*
 * Supplies the default behaviour of an audio player: setters store their value, queries read the
 * fields back, and what needs a real sound answers -1. The transport calls only move the state
 * field, with playWhenLoaded remembering a play request made during loading. Nothing here produces
 * sound, so a derived player overrides what it supports.
 */
#include "media/audio/audio_common.h"

#include <algorithm>

#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

// A pointer the collector does not take for one (its bits inverted).
uintptr_t hide(void* pointer) { return ~reinterpret_cast<uintptr_t>(pointer); }
// Inverting the bits a second time gives the original pointer back.
void* reveal(uintptr_t hidden) { return reinterpret_cast<void*>(~hidden); }

}  // namespace

AudioCommon::~AudioCommon() { tags.clear(); }

// Pause and halt are virtual, so a derived player's own versions run here. Pause also drops a play
// request waiting for loading. The state is set last, so it ends as stopped whatever those two
// left.
int32_t AudioCommon::stop() {
  pause();
  halt();
  state = kAudioStopped;
  return 0;
}

int32_t AudioCommon::update() { return -1; }

// While loading, only the wish to play is noted and the state stays as it is.
int32_t AudioCommon::play() {
  if (state == kAudioLoading) {
    playWhenLoaded = true;
  } else {
    state = kAudioPlaying;
  }
  return 0;
}

// Cancels a pending play even while loading, but leaves the loading state in place.
int32_t AudioCommon::pause() {
  playWhenLoaded = false;
  if (state != kAudioLoading) state = kAudioPaused;
  return 0;
}

// Unlike stop, this leaves playWhenLoaded untouched.
int32_t AudioCommon::halt() {
  state = kAudioStopped;
  return 0;
}

// Without a sound there is no timeline; the two queries below likewise fail and leave their
// out-argument unwritten.
int32_t AudioCommon::seek(int64_t) { return -1; }
int32_t AudioCommon::position(int64_t&) { return -1; }
int32_t AudioCommon::duration(int64_t&) { return -1; }

int32_t AudioCommon::setVolume(float value) {
  // Out-of-range volumes are pulled in and still succeed: 1.5 is stored as 1.
  volume = std::clamp(value, 0.0f, 1.0f);
  return 0;
}

int32_t AudioCommon::setPan(float value) {
  pan = value;
  return 0;
}

int32_t AudioCommon::setPitch(float value) {
  // Pitch is held between half and double, so 3 is stored as 2.
  pitch = std::clamp(value, 0.5f, 2.0f);
  return 0;
}

int32_t AudioCommon::setTempo(float value) {
  tempo = value;
  return 0;
}

int32_t AudioCommon::setPriority(float value) {
  priority = value;
  return 0;
}

int32_t AudioCommon::setOption(int32_t value) {
  option = value;
  return 0;
}

int32_t AudioCommon::setDelay(int32_t milliseconds) {
  delay = milliseconds;
  return 0;
}

int32_t AudioCommon::setLooping(bool value) {
  looping = value;
  return 0;
}

int32_t AudioCommon::getBpm(float& value) {
  // Reads 0 until something fills in the field; the call succeeds either way.
  value = bpm;
  return 0;
}

int32_t AudioCommon::getFrequency(float& value) {
  value = baseFrequency;
  return 0;
}

int32_t AudioCommon::getChannels(int32_t& value) {
  value = channels;
  return 0;
}

int32_t AudioCommon::getSubSoundCount(int32_t& value) {
  value = subSoundCount;
  return 0;
}

int32_t AudioCommon::getCurrentSubSound(int32_t& value) {
  value = currentSubSound;
  return 0;
}

int32_t AudioCommon::setCurrentSubSound(int32_t index) {
  currentSubSound = index;
  return 0;
}

void AudioCommon::clearTags() { tags.clear(); }

void AudioCommon::eraseTag(const std::u16string& name) { tags.erase(name); }

// A missing tag and one with empty text give the same answer.
std::u16string AudioCommon::getTag(const std::u16string& name) {
  const auto found = tags.find(name);
  return found != tags.end() ? found->second : std::u16string();
}

// Setting "a" and then "b" under one name leaves "ab", with no separator. To replace a value, call
// eraseTag first.
void AudioCommon::setTag(const std::u16string& name, const std::u16string& value) {
  const auto found = tags.find(name);
  if (found == tags.end()) {
    tags.emplace(name, value);
    logPrintf(19, "Setting tag '%s' to '%s'.", wideStringToUtf8(name).c_str(), wideStringToUtf8(value).c_str());
    return;
  }
  found->second += value;
  logPrintf(19, "Updating tag '%s' to '%s'.", wideStringToUtf8(name).c_str(), wideStringToUtf8(found->second).c_str());
}

int32_t AudioCommon::spectrum(float*, int32_t, int32_t) { return -1; }

// Zero is kept for "no owner". Null needs its own case because its inverted bits would not be
// zero.
void AudioCommon::setOwner(void* value) { hiddenOwner_ = value != nullptr ? hide(value) : 0; }
void* AudioCommon::owner() const { return hiddenOwner_ != 0 ? reveal(hiddenOwner_) : nullptr; }

}  // namespace quarix
