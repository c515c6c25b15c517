#pragma once
// The blend modes of the script constants (0 "none" .. 22 "alpha_overlay")
// and how a fixed-function back end blends each: one table, read by code.

#include <array>
#include <cstdint>
#include <string_view>

namespace quarix {

enum class BlendFactor : uint8_t {
  Zero, One, SrcColor, OneMinusSrcColor, SrcAlpha, OneMinusSrcAlpha,
  DstColor, OneMinusDstColor, DstAlpha,
};

enum class BlendAction : uint8_t {
  Disable,    // blending off
  Add,        // source + destination
  Subtract,   // source − destination
  Max,        // the larger of the two
  KeepLast,   // blending on, function and equation as the previous mode left them
};

struct BlendMode {
  std::string_view name;
  BlendAction action;
  BlendFactor source;
  BlendFactor destination;
};

inline constexpr int32_t kBlendModeCount = 23;
inline constexpr int32_t kBlendModeNormal = 1;

using F = BlendFactor;
using A = BlendAction;
inline constexpr std::array<BlendMode, kBlendModeCount> kBlendModes = {{
    {"none", A::Disable, F::One, F::Zero},
    {"normal", A::Add, F::SrcAlpha, F::OneMinusSrcAlpha},
    {"interpolation", A::Add, F::OneMinusSrcAlpha, F::One},
    {"additive", A::Add, F::One, F::One},
    {"alpha_modulate", A::Add, F::OneMinusDstColor, F::DstAlpha},
    {"stamp", A::Add, F::SrcColor, F::DstAlpha},
    {"multiply", A::Add, F::SrcAlpha, F::SrcAlpha},
    {"screen", A::Add, F::One, F::OneMinusSrcColor},
    {"lighten", A::Max, F::One, F::One},
    {"darken", A::Add, F::SrcAlpha, F::SrcColor},
    {"soft_dodge", A::Add, F::SrcColor, F::DstColor},
    {"soft_burn", A::Add, F::SrcColor, F::SrcAlpha},
    {"color_dodge", A::Add, F::One, F::DstColor},
    {"color_burn", A::Subtract, F::DstAlpha, F::OneMinusDstColor},
    {"warm_burn", A::Add, F::SrcColor, F::One},
    {"heavy_burn", A::Subtract, F::One, F::OneMinusSrcColor},
    {"super_burn", A::Subtract, F::One, F::DstColor},
    {"inverse_burn", A::Add, F::OneMinusDstColor, F::SrcAlpha},
    {"difference", A::Add, F::OneMinusDstColor, F::DstColor},
    {"exclusion", A::Add, F::OneMinusSrcColor, F::One},
    {"plasma", A::Add, F::SrcAlpha, F::One},
    {"eraser", A::KeepLast, F::One, F::Zero},
    {"alpha_overlay", A::KeepLast, F::One, F::Zero},
}};

// The mode of a value, or null outside 0..22.
inline const BlendMode* blendMode(int32_t value) {
  if (value < 0 || value >= kBlendModeCount) return nullptr;
  return &kBlendModes[static_cast<size_t>(value)];
}

}  // namespace quarix
