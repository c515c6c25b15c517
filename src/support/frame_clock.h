#pragma once
// A layer's frame clock: paces the layer's frames on a fixed grid at its
// frame rate and advances the layer's time by the real time that passed,
// leaving out the time spent paused.

#include <cstdint>

namespace quarix {

// Where a frame clock reads time and how it waits. The system source reads
// the monotonic clock and sleeps for real; a test or a frame-pump harness
// injects one that it advances itself.
class FrameTimeSource {
public:
  virtual ~FrameTimeSource() = default;
  virtual int64_t counter() = 0;    // ticks; only differences matter
  virtual int64_t frequency() = 0;  // ticks per second, > 0
  virtual void sleep(uint32_t milliseconds) = 0;
  virtual void yield() = 0;
};

FrameTimeSource& systemFrameTimeSource();

// A time source that moves only when told: sleep advances it by the time
// slept, yield by a small step (so spinning waits end), advance by any span.
class ManualFrameTimeSource : public FrameTimeSource {
public:
  static constexpr int64_t kTicksPerSecond = 1000000000;  // nanoseconds

  explicit ManualFrameTimeSource(int64_t yieldStepNanoseconds = 100000);

  int64_t counter() override { return now_; }
  int64_t frequency() override { return kTicksPerSecond; }
  void sleep(uint32_t milliseconds) override;
  void yield() override;

  void advanceNanoseconds(int64_t nanoseconds) { now_ += nanoseconds; }
  void advanceMilliseconds(double milliseconds);

  // What the waits asked for since the last clearWaitLog: total milliseconds
  // slept and the number of yields.
  uint64_t sleptMilliseconds() const { return slept_; }
  uint64_t yieldCount() const { return yields_; }
  void clearWaitLog() { slept_ = 0; yields_ = 0; }

private:
  int64_t now_ = 0;
  int64_t yieldStep_;
  uint64_t slept_ = 0;
  uint64_t yields_ = 0;
};

class FrameClock {
public:
  explicit FrameClock(FrameTimeSource& source = systemFrameTimeSource());

  // Used by a harness to drive an existing clock. The next reading becomes
  // the new origin.
  void setTimeSource(FrameTimeSource& source);

  // 0 makes the clock free-running; takes effect at the next tick.
  void setFrameRate(int32_t framesPerSecond);
  int32_t frameRate() const { return frameRate_; }
  bool isFreeRunning() const { return freeRunning_; }

  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }

  // Seconds since the origin; the first reading ever is the origin (0).
  double now();
  // Returns once the next grid point after the current time has passed; at
  // once when free-running.
  void waitForNextFrame();
  // Waits for the next frame, advances the layer time; returns the paused flag.
  bool tick();

  // The layer's time in seconds, paused intervals left out.
  double layerTime() const { return layerTime_; }
  // The layer time in whole milliseconds (truncated, low 32 bits).
  uint32_t layerTimeMilliseconds() const;
  // Seconds the last tick advanced the layer time; 0 for a paused tick.
  double frameDelta() const { return frameDelta_; }
  double pausedTotal() const { return pausedTotal_; }

private:
  FrameTimeSource* source_;
  bool freeRunning_ = true;
  int32_t frameRate_ = 0;
  bool paused_ = false;
  bool hasOrigin_ = false;
  int64_t origin_ = 0;
  double lastReading_ = 0;
  double layerTime_ = 0;
  double pausedTotal_ = 0;
  double frameDelta_ = 0;
};

}  // namespace quarix
