#pragma once
// The easing curves of the IN statement. Kind numbers are what the
// compiler passes for the easing keywords.

#include <cstdint>
#include <optional>

namespace quarix {

enum EasingKind : int32_t {
  kEaseNone = 0,  // NONE, LINEAR and no keyword: a delayed assignment
  kEaseUniform = 1,
  kEaseIn = 2,
  kEaseOut = 3,
  kEaseBoth = 4,
  kEaseInStrong = 5,
  kEaseOutStrong = 6,
  kEaseBothStrong = 7,
  kElasticIn = 8,
  kElasticOut = 9,
  kElasticBoth = 10,
  kBackIn = 11,
  kBackOut = 12,
  kBackBoth = 13,
  kBounceIn = 14,
  kBounceOut = 15,
  kBounceBoth = 16,
};
inline constexpr int32_t kEasingKindCount = 17;

// The keyword of each kind, by kind number (LINEAR also maps to 0).
inline constexpr const char* kEasingKeywords[kEasingKindCount] = {
    "NONE",         "UNIFORM",         "EASE_IN",          "EASE_OUT",    "EASE_BOTH",  "EASE_IN_STRONG",
    "EASE_OUT_STRONG", "EASE_BOTH_STRONG", "ELASTIC_IN",    "ELASTIC_OUT", "ELASTIC_BOTH", "BACK_IN",
    "BACK_OUT",     "BACK_BOTH",       "BOUNCE_IN",        "BOUNCE_OUT",  "BOUNCE_BOTH",
};

// The eased value at progress t in [0, 1] from `from` to `to` over a
// duration in milliseconds (the elastic period depends on it). Empty when
// the kind computes nothing at that t (kind 0 between its ends) or the
// kind is unknown.
std::optional<double> easedValue(int32_t kind, double from, double to, double t, uint32_t durationMs);

}  // namespace quarix
