/*
 * Maps a progress t to a value between two numbers along one of seventeen curves. easedValue
 * reduces the ends to a start b and a change c, then evaluates the formula of the kind, leaving
 * the longer ones to bounce and elastic. Nothing is kept between calls, and t is not clamped here.
 */
#include "objects/time/easing.h"

#include <cmath>
#include <numbers>

namespace quarix {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kBackOvershoot = 1.70158;

// The bounce curve for the change c at x in [0, 1].
double bounce(double c, double x) {
  // Four parabola arcs that join at the thresholds; at x = 1 the last one gives 0.015625 +
  // 0.984375 = 1, so the curve lands on c.
  if (x < 0.36363636363636365) return c * (7.5625 * x * x);
  if (x < 0.7272727272727273) {
    const double v = x - 0.5454545454545454;
    return c * (7.5625 * v * v + 0.75);
  }
  if (x < 0.9090909090909091) {
    const double v = x - 0.8181818181818182;
    return c * (7.5625 * v * v + 0.9375);
  }
  const double v = x - 0.9545454545454546;
  return c * (7.5625 * v * v + 0.984375);
}

double elastic(int32_t kind, double b, double to, double c, double t, double d) {
  // The sine terms do not vanish exactly at the ends, so both are returned directly; this also
  // keeps a zero d from dividing by zero there.
  if (t == 0.0) return b;
  if (t == 1.0) return to;
  if (kind == kElasticBoth) {
    const double p = 0.45 * d, s = p / 4, u = 2 * t - 1;
    if (2 * t <= 1) return b - 0.5 * c * std::pow(2.0, 10 * u) * std::sin((u * d - s) * kTwoPi / p);
    return to + 0.5 * c * std::pow(2.0, -10 * u) * std::sin((u * d - s) * kTwoPi / p);
  }
  const double p = 0.3 * d, s = p / 4;
  if (kind == kElasticIn) return b - c * std::pow(2.0, 10 * (t - 1)) * std::sin(((t - 1) * d - s) * kTwoPi / p);
  return to + c * std::pow(2.0, -10 * t) * std::sin((t * d - s) * kTwoPi / p);
}

}  // namespace

std::optional<double> easedValue(int32_t kind, double from, double to, double t, uint32_t durationMs) {
  const double b = from, c = to - from, d = durationMs;
  switch (kind) {
    case kEaseNone:
      if (t == 0.0) return b;
      if (t == 1.0) return to;
      // No value in between tells the caller to leave the target alone.
      return std::nullopt;
    case kEaseUniform: return b + c * t;
    case kEaseIn: return b + c * t * t;
    case kEaseOut: return b - c * t * (t - 2);
    case kEaseBoth: {
      const double u = 2 * t;
      if (u <= 1) return b + c / 2 * u * u;
      return b - c / 2 * ((u - 1) * (u - 3) - 1);
    }
    case kEaseInStrong: return b + c * std::pow(t, 4);
    case kEaseOutStrong: return b - c * (std::pow(t - 1, 4) - 1);
    case kEaseBothStrong: {
      const double u = 2 * t;
      if (u <= 1) return b + c / 2 * std::pow(u, 4);
      return b - c / 2 * (std::pow(u - 2, 4) - 2);
    }
    case kElasticIn:
    case kElasticOut:
    case kElasticBoth:
      return elastic(kind, b, to, c, t, d);
    // Dips below the start first: from 0 to 100, t = 0.5 gives about -8.8, so callers must accept
    // values outside the two ends.
    case kBackIn: return b + c * t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
    case kBackOut: {
      const double v = t - 1;
      return b + c * (v * v * ((kBackOvershoot + 1) * v + kBackOvershoot) + 1);
    }
    case kBackBoth: {
      const double k = kBackOvershoot * 1.525;
      const double u = 2 * t;
      if (u <= 1) return b + c / 2 * (u * u * ((k + 1) * u - k));
      const double v = u - 2;
      return b + c / 2 * (v * v * ((k + 1) * v + k) + 2);
    }
    // The bounce-out curve mirrored in time and value.
    case kBounceIn: return b + c - bounce(c, 1 - t);
    case kBounceOut: return b + bounce(c, t);
    case kBounceBoth:
      if (t <= 0.5) return b + 0.5 * (c - bounce(c, 1 - 2 * t));
      return b + 0.5 * bounce(c, 2 * t - 1) + 0.5 * c;
    default: return std::nullopt;
  }
}

}  // namespace quarix
