/*
 * Paces frames on a grid counted from the first reading and keeps a layer time that stands still
 * while paused. Each tick waits, reads the source once more and splits the time since the last
 * tick into running or paused time. The manual source moves its own counter when asked to wait, so
 * the same code runs without real delays.
 */
#include "support/frame_clock.h"

#include <cmath>

#include "platform/monotonic_clock.h"
#include "support/log.h"

namespace quarix {
namespace {

class SystemFrameTimeSource final : public FrameTimeSource {
public:
  int64_t counter() override { return platform::monotonicNanoseconds(); }
  int64_t frequency() override { return 1000000000; }
  void sleep(uint32_t milliseconds) override { platform::sleepForMilliseconds(milliseconds); }
  void yield() override { platform::yieldTimeSlice(); }
};

// A wait sleeps coarsely only when at least this much time remains, and then
// until about a millisecond before the due time; it spins for the rest.
constexpr double kCoarseSleepThresholdMilliseconds = 2.0;

}  // namespace

FrameTimeSource& systemFrameTimeSource() {
  static SystemFrameTimeSource source;
  return source;
}

ManualFrameTimeSource::ManualFrameTimeSource(int64_t yieldStepNanoseconds) : yieldStep_(yieldStepNanoseconds) {}

void ManualFrameTimeSource::sleep(uint32_t milliseconds) {
  now_ += static_cast<int64_t>(milliseconds) * 1000000;
  slept_ += milliseconds;
}

void ManualFrameTimeSource::yield() {
  now_ += yieldStep_;
  ++yields_;
}

void ManualFrameTimeSource::advanceMilliseconds(double milliseconds) { now_ += std::llround(milliseconds * 1.0e6); }

FrameClock::FrameClock(FrameTimeSource& source) : source_(&source) {}

// The old readings mean nothing on another counter, so all times restart at zero. The frame rate
// and the paused flag stay.
void FrameClock::setTimeSource(FrameTimeSource& source) {
  source_ = &source;
  hasOrigin_ = false;
  origin_ = 0;
  lastReading_ = 0;
  layerTime_ = 0;
  pausedTotal_ = 0;
  frameDelta_ = 0;
}

void FrameClock::setFrameRate(int32_t framesPerSecond) {
  if (framesPerSecond < 0) {
    logPrintf(kLogError, "FrameClock::setFrameRate: %d is not a frame rate; the clock runs free.", framesPerSecond);
    framesPerSecond = 0;
  }
  freeRunning_ = framesPerSecond == 0;
  frameRate_ = framesPerSecond;
}

double FrameClock::now() {
  const int64_t count = source_->counter();
  if (!hasOrigin_) {
    origin_ = count;
    hasOrigin_ = true;
  }
  return static_cast<double>(count - origin_) / static_cast<double>(source_->frequency());
}

void FrameClock::waitForNextFrame() {
  if (freeRunning_) return;
  // The grid counts from the origin: a late frame does not shift it, the
  // wait is for the first grid point after now.
  const double period = 1.0 / frameRate_;
  // At 50 frames a second and 0.0325 s, 1.625 periods have passed, so the target is point 2 at
  // 0.04 s. Points already missed are skipped.
  const double frameNumber = std::trunc(now() / period) + 1;
  const double target = frameNumber * period;
  const double remainingMilliseconds = (target - now()) * 1000.0;
  if (remainingMilliseconds >= kCoarseSleepThresholdMilliseconds) {
    // With 7.5 ms left this sleeps 6 ms. The threshold of 2 keeps the subtraction from reaching
    // below 1.
    source_->sleep(static_cast<uint32_t>(remainingMilliseconds) - 1);
  }
  do {
    source_->yield();
  } while (now() < target);
}

bool FrameClock::tick() {
  waitForNextFrame();
  const double reading = now();
  const double measured = reading - lastReading_;
  lastReading_ = reading;
  // The flag at the tick decides for the whole interval. After a running tick at 1.0 s, a paused
  // one at 1.5 s leaves layer time at 1.0, and a running one at 1.75 s makes it 1.25.
  if (paused_) pausedTotal_ += measured;
  const double newTime = reading - pausedTotal_;
  frameDelta_ = paused_ ? 0.0 : newTime - layerTime_;
  layerTime_ = newTime;
  return paused_;
}

uint32_t FrameClock::layerTimeMilliseconds() const {
  // Going through 64 bits makes large values wrap; a direct cast of a double beyond 32 bits would
  // be undefined.
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(layerTime_ * 1000.0)));
}

}  // namespace quarix
