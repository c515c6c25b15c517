/*
 * Default behaviour of the window players: play and pause only record the state, the volume and
 * looping setters store their value, and what needs a real movie answers -1 until a subclass
 * overrides it.
 */
#include "media/video/native_media_common.h"

namespace quarix {

NativeMediaCommon::NativeMediaCommon(uint32_t childWindow, int32_t videoWidth, int32_t videoHeight)
    : window(childWindow), width(videoWidth), height(videoHeight) {}

NativeMediaCommon::~NativeMediaCommon() = default;

int32_t NativeMediaCommon::stop() {
  // Both calls are virtual and their results ignored; the state is set last because pause leaves
  // it at paused.
  pause();
  halt();
  hasAudio = hasVideo = hasTextTrack = looping = ended = false;
  width = height = 0;
  state = kNativeMediaStopped;
  return 0;
}

int32_t NativeMediaCommon::update() { return -1; }

int32_t NativeMediaCommon::play() {
  state = kNativeMediaPlaying;
  return 0;
}

int32_t NativeMediaCommon::pause() {
  state = kNativeMediaPaused;
  return 0;
}

int32_t NativeMediaCommon::halt() { return -1; }
int32_t NativeMediaCommon::seek(uint32_t) { return -1; }
int32_t NativeMediaCommon::position(int32_t&) { return -1; }
int32_t NativeMediaCommon::duration(int32_t&) { return -1; }

int32_t NativeMediaCommon::setVolume(float value) {
  volume = value;
  return 0;
}

int32_t NativeMediaCommon::setLooping(bool value) {
  looping = value;
  return 0;
}

}  // namespace quarix
