// The spectrum of a block and of the frames a voice was given, and the
// pitch shifter's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/audio/dsp/pitch_shifter.h"
#include "media/audio/dsp/spectrum.h"

namespace quarix {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Samples are interleaved, and only channel 0 carries the tone; further channels are silent, which
// lets a test tell one channel from another.
std::vector<float> sine(int frames, double cycles_per_frame, float amplitude, int channels = 1) {
  std::vector<float> samples(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      samples[static_cast<size_t>(i * channels + c)] =
          c == 0 ? amplitude * static_cast<float>(std::sin(2 * kPi * cycles_per_frame * i)) : 0.0f;
    }
  }
  return samples;
}

// The index of the largest value is the bin number. On a tie the first one wins, and the values
// must not be empty for the index to mean anything.
int peakOf(const std::vector<float>& values) {
  return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

TEST(Spectrum, ASineShowsAtItsBinWithItsAmplitude) {
  struct Case {
    int count;
    double bin;
    float amplitude;
  };
  const Case cases[] = {
      {64, 5.0, 1.0f},      // the smallest size
      {512, 100.0, 0.5f},   // a half-scale tone
      {8192, 3000.0, 0.25f} // the largest size
  };
  for (const Case& c : cases) {
    // A spectrum of `count` values is made from 2 * count samples, and bin b stands for b whole
    // cycles in that block. Bin 5 of 64 is therefore 5 / 128 cycles a frame, which puts the tone
    // squarely on one bin.
    const std::vector<float> block = sine(2 * c.count, c.bin / (2.0 * c.count), c.amplitude);
    std::vector<float> values(static_cast<size_t>(c.count));
    spectrumOf(block.data(), c.count, values.data());
    EXPECT_EQ(peakOf(values), static_cast<int>(c.bin)) << c.count;
    EXPECT_NEAR(values[static_cast<size_t>(c.bin)], c.amplitude, c.amplitude * 0.05f) << c.count;
  }
}

// The calls name the frame heard, the channel and the number of values; 256 values look at 512
// frames. Missing frames still return true and count as silence, while false is kept for a channel
// that does not exist, here 2 and -1.
TEST(SpectrumHistory, AnalysesTheChannelAskedForUpToTheFrameHeard) {
  SpectrumHistory history(2);
  // Left: a tone at bin 20 of 256 values; right: silence.
  const std::vector<float> frames = sine(4096, 20.0 / 512.0, 0.5f, 2);
  history.record(frames.data(), 4096);
  std::vector<float> values(256);
  ASSERT_TRUE(history.analyse(4096, 0, 256, values.data()));
  EXPECT_EQ(peakOf(values), 20);
  ASSERT_TRUE(history.analyse(4096, 1, 256, values.data()));
  EXPECT_LT(*std::max_element(values.begin(), values.end()), 1e-6f);
  // Frames not recorded yet, or dropped by a restart, are silence.
  ASSERT_TRUE(history.analyse(0, 0, 256, values.data()));
  EXPECT_LT(*std::max_element(values.begin(), values.end()), 1e-6f);
  history.restart(0);
  ASSERT_TRUE(history.analyse(4096, 0, 256, values.data()));
  EXPECT_LT(*std::max_element(values.begin(), values.end()), 1e-6f);
  EXPECT_FALSE(history.analyse(4096, 2, 256, values.data()));
  EXPECT_FALSE(history.analyse(4096, -1, 256, values.data()));
}

TEST(PitchShifter, ShiftsTheFrequencyAndKeepsTheLength) {
  const int rate = 44100, frames = 44100;
  const std::vector<float> tone = sine(frames, 441.0 / rate, 0.5f);
  size_t at = 0;
  // The source hands out at most what is left of the tone and returns 0 once it is used up. It
  // holds `tone` and `at` by reference, so both must outlive the pulling.
  const PitchShifter::Source source = [&](float* out, size_t count) {
    const size_t n = std::min(count, tone.size() - at);
    std::copy_n(tone.begin() + static_cast<long>(at), n, out);
    at += n;
    return n;
  };
  PitchShifter shifter(rate, 1);
  shifter.setPitch(2.0f);
  std::vector<float> out;
  // Pulling ends at the first 0. Only the first `got` samples of a chunk are kept, because the
  // rest may be left over from the pull before.
  std::vector<float> chunk(1000);
  while (size_t got = shifter.pull(chunk.data(), chunk.size(), source)) out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));
  EXPECT_EQ(out.size(), static_cast<size_t>(frames));
  // An octave up: twice the rising zero crossings in the middle half second.
  int crossings = 0;
  // The tone goes from 441 Hz to 882 Hz, and half a second of that has 441 rising crossings. The
  // first and last quarter are left out, so the edges of the sound do not disturb the count.
  for (int i = rate / 4 + 1; i < rate * 3 / 4; ++i) crossings += out[static_cast<size_t>(i - 1)] < 0 && out[static_cast<size_t>(i)] >= 0;
  EXPECT_NEAR(crossings, 441, 10);
}

}  // namespace
}  // namespace quarix
