#pragma once
// The Flash control that the two Flash classes embed. No Flash player exists
// for this platform, so the control is never installed: each class logs
// that once, at its first construction, and its objects stay without a
// player, so that loads do nothing and the methods answer 0 or null.

namespace quarix {

enum class FlashClass { flash, nativeFlash };

// Whether a Flash control is installed on the system.
bool flashControlInstalled();

// The class's hold on the control, taken by the class's first constructor
// (which logs when there is none) and never retried; false without one.
bool flashClassControl(FlashClass owner);

}  // namespace quarix
