/*
 * Imitates a playing device with the clock alone: only the lengths of queued buffers are kept, and
 * advance() turns elapsed time into frames heard. Methods that depend on the play point or change
 * how it moves call advance() first, so past time is charged under the old state.
 */
#include "media/audio/output/null/null_output.h"

#include <algorithm>
#include <deque>

#include "support/clock.h"

namespace quarix {
namespace {

class NullVoice final : public AudioVoice {
public:
  explicit NullVoice(int32_t rate) : rate_(rate > 0 ? rate : 44100) {}

  bool queue(const float*, size_t frames) override {
    advance();
    // Buffers heard to the end still count until reclaim() removes them.
    if (queued_.size() >= static_cast<size_t>(kBufferCount)) return false;
    queued_.push_back(static_cast<int64_t>(frames));
    return true;
  }
  int reclaim() override {
    advance();
    // The play point may lie past several buffers. With two of 1000 frames and 1500 heard, one is
    // released, 500 stay in intoFront_, and playedFrames() is still 1500.
    while (!queued_.empty() && intoFront_ >= queued_.front()) {
      intoFront_ -= queued_.front();
      done_ += queued_.front();
      queued_.pop_front();
    }
    return static_cast<int>(queued_.size());
  }
  int64_t playedFrames() override {
    advance();
    return done_ + std::min<int64_t>(intoFront_, queuedFrames());
  }
  void play() override {
    // Moves last_ up to now while not yet running, so the pause is not counted as playing.
    advance();
    running_ = true;
  }
  void pause() override {
    advance();
    running_ = false;
  }
  void flush() override {
    queued_.clear();
    done_ = intoFront_ = 0;
    last_ = elapsedMilliseconds();
  }
  bool drained() override {
    reclaim();
    return running_ && queued_.empty();
  }
  void setGain(float) override {}
  void setRate(float rate) override {
    advance();
    speed_ = rate > 0.0f ? rate : 1.0f;
  }
  void setPlacement(const AudioVector&, const AudioVector&) override {}
  void setEffects(const AudioEffects&) override {}
  void setOcclusion(float, float) override {}

private:
  int64_t queuedFrames() const {
    int64_t total = 0;
    for (int64_t frames : queued_) total += frames;
    return total;
  }
  // Time moves the play point through the queue while the voice runs; a
  // voice that ran dry waits at the end of what it had.
  void advance() {
    const double now = elapsedMilliseconds();
    if (running_) {
      carry_ += (now - last_) * rate_ * speed_ / 1000.0;
      // The fraction is carried over, or frequent calls would lose time: 1 ms at 44100 Hz is 44.1
      // frames, giving 44 now and 0.1 kept.
      const auto whole = static_cast<int64_t>(carry_);
      carry_ -= static_cast<double>(whole);
      intoFront_ = std::min(intoFront_ + whole, queuedFrames());
    }
    last_ = now;
  }

  int32_t rate_;
  float speed_ = 1.0f;
  bool running_ = false;
  std::deque<int64_t> queued_;
  int64_t done_ = 0;       // frames of the buffers released
  int64_t intoFront_ = 0;  // frames heard of those still queued
  double carry_ = 0.0;
  double last_ = elapsedMilliseconds();
};

}  // namespace

std::unique_ptr<AudioVoice> NullAudioOutput::createVoice(int32_t rate, bool) { return std::make_unique<NullVoice>(rate); }

}  // namespace quarix
