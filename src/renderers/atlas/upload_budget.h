#pragma once
// The share of each frame that uploads of pictures may take on the window
// thread. Uploads are made in pieces and a piece starts only while the
// frame's share is not used up; the first piece of a frame always starts,
// so every upload ends.

#include "support/clock.h"

namespace quarix {

class UploadBudget {
public:
  using Clock = double (*)();

  explicit UploadBudget(double millisecondsPerFrame, Clock clock = elapsedMilliseconds)
      : perFrame_(millisecondsPerFrame), clock_(clock) {}

  void startFrame() { spent_ = 0.0; }
  bool allowsMore() const { return spent_ < perFrame_; }
  // Nothing was uploaded yet in this frame.
  bool untouched() const { return spent_ == 0.0; }
  double now() const { return clock_(); }
  void spendSince(double start) { spent_ += clock_() - start; }

private:
  double perFrame_;
  Clock clock_;
  double spent_ = 0.0;
};

}  // namespace quarix
