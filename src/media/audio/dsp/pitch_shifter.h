#pragma once
// Shifts the pitch of a stream of interleaved float frames without changing
// its length or speed. Frames are pulled through it from a source; at the
// source's end the shifter gives out what it holds, and never more frames
// than went in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace quarix {

class PitchShifter {
public:
  // Decodes up to `frames` frames into its first argument; 0 at the end.
  using Source = std::function<size_t(float*, size_t)>;

  PitchShifter(int32_t rate, int channels);
  ~PitchShifter();
  PitchShifter(const PitchShifter&) = delete;
  PitchShifter& operator=(const PitchShifter&) = delete;

  // A factor: 2 is an octave up.
  void setPitch(float factor);
  float pitch() const { return pitch_; }
  // Up to `frames` shifted frames into `out`; 0 once the source has ended
  // and everything has come out.
  size_t pull(float* out, size_t frames, const Source& source);
  // Forgets what it holds (a seek).
  void clear();

private:
  void* handle_;
  int channels_;
  float pitch_ = 1.0f;
  int64_t framesIn_ = 0;
  int64_t framesOut_ = 0;
  bool flushed_ = false;
  std::vector<float> scratch_;
};

}  // namespace quarix
