#pragma once
// The window player: a movie shown in a child window of its own inside the
// engine's window instead of decoded into an image. native_video places,
// shows and hides that window; the player draws the movie into it and, at
// the end of the media, tells its owner ("on_complete") and rewinds
// (looping) or pauses. Operations answer 0 for success and -1 for failure
// or "not supported"; queries write their value through an out-argument.
// Window thread only.

#include <cstdint>

namespace quarix {

enum NativeMediaState : int32_t {
  kNativeMediaNew = 0,
  kNativeMediaPlaying = 1,
  kNativeMediaPaused = 2,
  kNativeMediaStopped = 3,
};

class NativeMediaCommon {
public:
  NativeMediaCommon(uint32_t childWindow, int32_t videoWidth, int32_t videoHeight);
  virtual ~NativeMediaCommon();
  NativeMediaCommon(const NativeMediaCommon&) = delete;
  NativeMediaCommon& operator=(const NativeMediaCommon&) = delete;

  // pause, then halt; then the size and flags are forgotten (looping is
  // off afterwards) and the state is stopped.
  virtual int32_t stop();
  virtual int32_t update();
  virtual int32_t play();
  virtual int32_t pause();
  virtual int32_t halt();
  virtual int32_t seek(uint32_t milliseconds);
  virtual int32_t position(int32_t& milliseconds);
  virtual int32_t duration(int32_t& milliseconds);
  virtual int32_t setVolume(float value);
  virtual int32_t setLooping(bool value);

  uint32_t window;          // the player's own child window
  void* owner = nullptr;    // the object told of the end of the media
  int32_t width, height;    // the video's size; the window's once it is resized
  int32_t state = kNativeMediaNew;
  float volume = 1.0f;
  bool hasAudio = false;
  bool hasVideo = false;
  bool hasTextTrack = false;
  bool looping = false;
  bool ended = false;
  int32_t durationMs = 0;
};

}  // namespace quarix
