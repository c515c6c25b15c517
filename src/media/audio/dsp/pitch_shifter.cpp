/*
 * Feeds source frames to SoundTouch in chunks and hands out the shifted ones, counting both sides
 * so that the padded end can be cut. Once the source has ended, the flushed state lasts until
 * clear(), so a seek needs that call before the next pull().
 */
#include "media/audio/dsp/pitch_shifter.h"

#include <algorithm>

// The library's C interface; its header declares it without C linkage.
extern "C" {
#include <SoundTouchDLL.h>
}

namespace quarix {
namespace {

constexpr size_t kChunkFrames = 1024;

}  // namespace

PitchShifter::PitchShifter(int32_t rate, int channels)
    : handle_(soundtouch_createInstance()), channels_(channels), scratch_(kChunkFrames * static_cast<size_t>(channels)) {
  soundtouch_setChannels(handle_, static_cast<unsigned>(channels));
  soundtouch_setSampleRate(handle_, static_cast<unsigned>(rate > 0 ? rate : 44100));
}

PitchShifter::~PitchShifter() { soundtouch_destroyInstance(handle_); }

void PitchShifter::setPitch(float factor) {
  pitch_ = factor;
  soundtouch_setPitch(handle_, factor);
}

void PitchShifter::clear() {
  soundtouch_clear(handle_);
  framesIn_ = framesOut_ = 0;
  flushed_ = false;
}

// Takes what the library has ready, and asks the source for more only while `out` is not full.
// After the flush, 3000 frames in and 2900 out leave at most 100 to give.
size_t PitchShifter::pull(float* out, size_t frames, const Source& source) {
  size_t done = 0;
  while (done < frames) {
    size_t want = frames - done;
    // The flush pads the end with silence: the sound keeps its length.
    if (flushed_) want = std::min<size_t>(want, static_cast<size_t>(std::max<int64_t>(0, framesIn_ - framesOut_)));
    const unsigned got = want > 0 ? soundtouch_receiveSamples(handle_, out + done * channels_, static_cast<unsigned>(want)) : 0;
    done += got;
    framesOut_ += got;
    if (done == frames) break;
    if (flushed_) {
      // Either the frame budget is spent or the library is empty; no more can come.
      if (got == 0) break;
      continue;
    }
    const size_t read = source(scratch_.data(), kChunkFrames);
    if (read == 0) {
      soundtouch_flush(handle_);
      flushed_ = true;
      continue;
    }
    soundtouch_putSamples(handle_, scratch_.data(), static_cast<unsigned>(read));
    framesIn_ += static_cast<int64_t>(read);
  }
  return done;
}

}  // namespace quarix
