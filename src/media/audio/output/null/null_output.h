#pragma once
// The output of a machine without sound: voices keep the time their queued
// frames take to play and release them as a device would, so positions,
// ends and events behave as with sound.

#include "media/audio/output/audio_output.h"

namespace quarix {

class NullAudioOutput final : public AudioOutput {
public:
  std::unique_ptr<AudioVoice> createVoice(int32_t rate, bool is3d) override;
  void placeListener(const AudioVector& position, const AudioVector&, const AudioVector&, const AudioVector&) override {
    listener_ = position;
  }
};

}  // namespace quarix
