#pragma once
// Facts of the running process.

#include <cstdint>

namespace quarix::platform {

uint32_t currentProcessId();

}  // namespace quarix::platform
