/*
 * Keeps the latest frames in a ring indexed by frame number, and turns a stretch of them into
 * magnitudes with a real FFT. record() and restart() move the range of valid numbers, which
 * analyse() checks before it reads a slot.
 */
#include "media/audio/dsp/spectrum.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quarix {

SpectrumHistory::SpectrumHistory(int channels) : channels_(channels), ring_(kFrames * static_cast<size_t>(channels)) {}

void SpectrumHistory::record(const float* samples, size_t frames) {
  for (size_t i = 0; i < frames; ++i, ++next_) {
    const size_t slot = static_cast<size_t>(next_ % static_cast<int64_t>(kFrames)) * channels_;
    std::copy_n(samples + i * channels_, channels_, ring_.begin() + static_cast<ptrdiff_t>(slot));
  }
  // Older frames have been overwritten: after restart(1000) and 40000 frames, next_ is 41000 and
  // first_ is 8232.
  first_ = std::max<int64_t>(first_, next_ - static_cast<int64_t>(kFrames));
}

void SpectrumHistory::restart(int64_t frame) { next_ = first_ = std::max<int64_t>(0, frame); }

bool SpectrumHistory::analyse(int64_t end, int channel, int32_t count, float* out) const {
  if (channel < 0 || channel >= channels_ || count <= 0 || count > 8192) return false;
  const int64_t size = 2 * static_cast<int64_t>(count);
  std::vector<float> block(static_cast<size_t>(size), 0.0f);
  for (int64_t i = 0; i < size; ++i) {
    const int64_t frame = end - size + i;
    // Since first_ is at least 0, this also keeps negative numbers from the modulo below; skipped
    // places stay silent.
    if (frame < first_ || frame >= next_) continue;
    block[static_cast<size_t>(i)] = ring_[static_cast<size_t>(frame % static_cast<int64_t>(kFrames)) * channels_ + channel];
  }
  spectrumOf(block.data(), count, out);
  return true;
}

void spectrumOf(const float* samples, int32_t count, float* out) {
  const int size = 2 * count;
  std::vector<float> windowed(static_cast<size_t>(size));
  float weight = 0.0f;
  for (int i = 0; i < size; ++i) {
    // A triangle over the block, 0 at both ends.
    const float w = 1.0f - std::fabs((2.0f * static_cast<float>(i) + 1.0f) / static_cast<float>(size) - 1.0f);
    windowed[static_cast<size_t>(i)] = samples[i] * w;
    // The sum undoes the window's loss of level. For a count of 2 the weights are 0.25, 0.75, 0.75
    // and 0.25, which add up to 2.
    weight += w;
  }
  kiss_fftr_cfg plan = kiss_fftr_alloc(size, 0, nullptr, nullptr);
  // A real FFT of 2 × count samples yields count + 1 bins; the last, at half the rate, is not
  // given out.
  std::vector<kiss_fft_cpx> bins(static_cast<size_t>(count) + 1);
  kiss_fftr(plan, windowed.data(), bins.data());
  kiss_fft_free(plan);
  // Twice the magnitude over the window's weight: a sine's amplitude.
  for (int32_t k = 0; k < count; ++k) {
    const kiss_fft_cpx& bin = bins[static_cast<size_t>(k)];
    out[k] = 2.0f * std::sqrt(bin.r * bin.r + bin.i * bin.i) / weight;
  }
}

}  // namespace quarix
