#pragma once
// The NextWindow screen read as raw HID reports: its positions are parts
// of the display, so the source is made with the display's size as the X
// server gives it.

#include <memory>

#include "window/touch/touch_manager.h"

namespace quarix {

// Null without a NextWindow digitiser among the raw HID nodes.
std::unique_ptr<TouchManager> makeNextWindowHidSource();

}  // namespace quarix
