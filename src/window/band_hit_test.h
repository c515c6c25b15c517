#pragma once
// The frame of a window without a border is the script's own: bands of
// client rows and columns that move or resize the window. This finds the
// part of that frame a client point lies in.

#include <cstdint>

namespace quarix {

class WindowManager;

enum class BandHit : uint8_t {
  Client, Caption, Top, TopLeft, TopRight, Left, Right, Bottom, BottomLeft, BottomRight,
};

BandHit hitTestBands(const WindowManager& manager, int32_t x, int32_t y);

}  // namespace quarix
