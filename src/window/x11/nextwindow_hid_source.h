#pragma once
// The NextWindow screens, as raw HID reports or through the vendor's
// library: both need the display's size, which the X server gives.

#include <memory>
#include <string>

#include "window/touch/touch_manager.h"

namespace quarix {

// Null without a NextWindow digitiser among the raw HID nodes.
std::unique_ptr<TouchManager> makeNextWindowHidSource();
// Null without the vendor's library in `folder`.
std::unique_ptr<TouchManager> makeNextWindowLibrarySource(const std::string& folder);

}  // namespace quarix
