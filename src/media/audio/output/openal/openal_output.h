#pragma once
// The sound device through OpenAL: one device and one context for the
// process, current on every thread; a voice is a source with its own
// buffers.

#include "media/audio/output/audio_output.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace quarix {

class OpenAlOutput final : public AudioOutput {
public:
  // Opens the default device; null (with the reason logged) when it
  // cannot be opened.
  static std::unique_ptr<OpenAlOutput> open();
  ~OpenAlOutput() override;

  std::unique_ptr<AudioVoice> createVoice(int32_t rate, bool is3d) override;
  void placeListener(const AudioVector& position, const AudioVector& velocity) override;

private:
  OpenAlOutput(ALCdevice_struct* device, ALCcontext_struct* context) : device_(device), context_(context) {}
  ALCdevice_struct* device_;
  ALCcontext_struct* context_;
};

}  // namespace quarix
