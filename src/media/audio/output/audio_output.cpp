// The process's output: chosen on first use and kept to the end.
#include "media/audio/output/audio_output.h"

#include <atomic>

#include <cstdlib>
#include <mutex>

#include "media/audio/output/null/null_output.h"
#include "media/audio/output/openal/openal_output.h"
#include "media/audio/output/output_drivers.h"
#include "support/audio_listener.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// The listener as last placed; the output takes it when it opens.
struct ListenerPlace {
  AudioVector position, velocity, forward{0.0f, 0.0f, -1.0f}, up{0.0f, 1.0f, 0.0f};
};
ListenerPlace listenerPlace;
std::atomic<AudioOutput*> opened{nullptr};

AudioOutput* openOutput() {
  if (wantsNullDriver(readOutputMachine())) {
    // The library reads its driver list when it starts, which is below.
    setenv("ALSOFT_DRIVERS", "null", 1);
    logPrintf(kLogInfo, "audio: no sound server or card; sound goes to the null output");
  }
  if (std::unique_ptr<OpenAlOutput> device = OpenAlOutput::open()) return device.release();
  logPrintf(kLogInfo, "audio: sound goes to the null output");
  return new NullAudioOutput();
}

AudioOutput* openWithListener() {
  AudioOutput* output = openOutput();
  const ListenerPlace& p = listenerPlace;
  output->placeListener(p.position, p.velocity, p.forward, p.up);
  opened = output;
  return output;
}

// Listener 0 is the one the output has; the camera places it on every draw.
class OutputListener final : public AudioListener {
public:
  OutputListener() { services().install<AudioListener>(this); }
  int32_t setListenerAttributes(int32_t index, const ListenerVector& position, const ListenerVector& velocity,
                                const ListenerVector& forward, const ListenerVector& up) override {
    if (index != 0) return -1;
    const auto vector = [](const ListenerVector& v) { return AudioVector{v.x, v.y, v.z}; };
    listenerPlace = {vector(position), vector(velocity), vector(forward), vector(up)};
    if (AudioOutput* output = opened.load()) {
      output->placeListener(vector(position), vector(velocity), vector(forward), vector(up));
    }
    return 0;
  }
};

const OutputListener outputListener;

}  // namespace

AudioOutput& audioOutput() {
  // Kept to the end of the process: players left at exit still hold voices.
  static AudioOutput* output = openWithListener();
  return *output;
}

}  // namespace quarix
