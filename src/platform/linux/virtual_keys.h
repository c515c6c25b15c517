#pragma once
// Windows virtual-key codes and the X key symbols that press the same key.

#include <cstdint>

namespace quarix::platform {

// The key symbol of a virtual-key code, 0 for a code without one.
unsigned long keysymOfVirtualKey(int32_t key);

}  // namespace quarix::platform
