#pragma once
// The spectrum of what a voice plays: the frames given to it are kept in a
// ring, and a spectrum is taken of those that end where the listener is.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarix {

class SpectrumHistory {
public:
  explicit SpectrumHistory(int channels);

  // Appends frames queued to the voice; they are numbered on from the last.
  void record(const float* samples, size_t frames);
  // The next frame recorded is numbered `frame` (after a seek or a flush).
  void restart(int64_t frame);
  // `count` magnitudes (a power of two, up to 8192), spanning 0 .. rate/2,
  // of `channel` over the 2 × count frames that end before frame `end`;
  // frames never recorded count as silence. A full-scale sine reads about
  // 1.0 at its frequency. False for a channel the voice does not have.
  bool analyse(int64_t end, int channel, int32_t count, float* out) const;

  static constexpr size_t kFrames = 32768;

private:
  int channels_;
  std::vector<float> ring_;
  int64_t next_ = 0;   // the number of the next frame recorded
  int64_t first_ = 0;  // the first frame the ring holds
};

// The magnitudes of one block of samples (2 × count of them), after a
// triangle window. Exposed for tests.
void spectrumOf(const float* samples, int32_t count, float* out);

}  // namespace quarix
