// The process's output: chosen on first use and kept to the end.
#include "media/audio/output/audio_output.h"

#include <cstdlib>
#include <mutex>

#include "media/audio/output/null/null_output.h"
#include "media/audio/output/openal/openal_output.h"
#include "media/audio/output/output_drivers.h"
#include "support/log.h"

namespace quarix {
namespace {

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

}  // namespace

AudioOutput& audioOutput() {
  // Kept to the end of the process: players left at exit still hold voices.
  static AudioOutput* output = openOutput();
  return *output;
}

}  // namespace quarix
