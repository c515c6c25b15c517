#pragma once
// The texture player: a movie or a camera decoded into the image it is, so
// that the video and webcam objects can copy the newest frame into an atlas
// slot and draw it. Operations answer 0 for success and -1 for failure or
// "not supported"; queries write their value through an out-argument.
// Players are made, driven and destroyed on the window thread; frames are
// made on a thread of the player's own and reach the image at `update`.

#include <cstdint>

#include "images/image.h"

namespace quarix {

enum MediaState : int32_t {
  kMediaNew = 0,
  kMediaPlaying = 1,
  kMediaPaused = 2,
};

class MediaCommon : public Image {
public:
  // The image is built with these arguments: without pixels it owns a
  // zero-filled buffer of its own.
  MediaCommon(uint32_t type, int32_t width, int32_t height, uint8_t* pixels = nullptr);
  virtual ~MediaCommon();
  MediaCommon(const MediaCommon&) = delete;
  MediaCommon& operator=(const MediaCommon&) = delete;

  // Called before a player is released; players keep this body.
  virtual int32_t stop();
  // Once per drawn frame: takes the newest frame into the image, notes the
  // end of the media.
  virtual int32_t update();
  virtual int32_t play();
  virtual int32_t pause();
  // Ends what the player drives for good without destroying it.
  virtual int32_t halt();
  virtual int32_t seek(uint32_t milliseconds);
  virtual int32_t position(int32_t& milliseconds);
  virtual int32_t duration(int32_t& milliseconds);
  // 0 .. 1.
  virtual int32_t setVolume(float value);
  virtual int32_t setLooping(bool value);
  // True when the image's rows run top-down, so that its slot must flip.
  virtual bool needsFlip() const;
  virtual bool needsCornerSwap() const;
  // Movie writing: a frame of four bytes a pixel at the player's size, and
  // the end of the movie.
  virtual int32_t addFrame(const Image& frame);
  virtual int32_t finishWriting();

  int32_t state = kMediaNew;
  float volume = 1.0f;
  bool hasAudio = false;
  bool hasVideo = false;
  bool hasTextTrack = false;
  bool looping = false;
  // Set by update when the end of the media was reached; cleared by
  // whoever reports it.
  bool ended = false;
  int32_t durationMs = 0;
  // Presentation time of the frame in the image.
  int32_t sampleTimeMs = 0;
  // 0 until a frame arrives; then currentMilliseconds() + 1 of the frame in
  // the image, so a new frame always stamps above what readers start from.
  uint32_t frameStamp = 0;
  // A camera's capture rate; the frame rate of a written movie.
  int32_t framesPerSecond = 0;
};

}  // namespace quarix
