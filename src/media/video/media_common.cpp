/*
 * Default behaviour for texture players, which override what they support. Play, pause, volume and
 * looping only record the new value and answer 0, while operations that need a real player answer
 * -1 and leave their out-arguments unwritten.
 */
#include "media/video/media_common.h"

namespace quarix {

MediaCommon::MediaCommon(uint32_t type, int32_t width, int32_t height, uint8_t* pixels)
    : Image(type, width, height, pixels) {}

MediaCommon::~MediaCommon() = default;

// Answers success without touching the state, so a playing object still reads as playing
// afterwards.
int32_t MediaCommon::stop() { return 0; }
int32_t MediaCommon::update() { return -1; }
int32_t MediaCommon::play() {
  state = kMediaPlaying;
  return 0;
}
int32_t MediaCommon::pause() {
  state = kMediaPaused;
  return 0;
}
int32_t MediaCommon::halt() { return -1; }
int32_t MediaCommon::seek(uint32_t) { return -1; }
int32_t MediaCommon::position(int32_t&) { return -1; }
int32_t MediaCommon::duration(int32_t&) { return -1; }
int32_t MediaCommon::setVolume(float value) {
  volume = value;
  return 0;
}
int32_t MediaCommon::setLooping(bool value) {
  looping = value;
  return 0;
}
bool MediaCommon::needsFlip() const { return false; }
bool MediaCommon::needsCornerSwap() const { return false; }
int32_t MediaCommon::addFrame(const Image&) { return -1; }
int32_t MediaCommon::finishWriting() { return -1; }

}  // namespace quarix
