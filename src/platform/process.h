#pragma once
// Facts of the running process.

#include <cstdint>
#include <string>

namespace quarix::platform {

uint32_t currentProcessId();

// The machine's host name; "" when it cannot be read.
std::string hostName();

}  // namespace quarix::platform
