#pragma once
// The sound device through OpenAL: one device and one context for the
// process, current on every thread; a voice is a source with its own
// buffers.

#include "media/audio/output/audio_output.h"
#include "media/audio/output/openal/efx_functions.h"

namespace quarix {

class OpenAlOutput final : public AudioOutput {
public:
  // Opens the default device; null (with the reason logged) when it
  // cannot be opened.
  static std::unique_ptr<OpenAlOutput> open();
  ~OpenAlOutput() override;

  std::unique_ptr<AudioVoice> createVoice(int32_t rate, bool is3d) override;
  void placeListener(const AudioVector& position, const AudioVector& velocity, const AudioVector& forward,
                     const AudioVector& up) override;

private:
  OpenAlOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  ALCdevice* device_;
  ALCcontext* context_;
  EfxFunctions efx_;
};

}  // namespace quarix
