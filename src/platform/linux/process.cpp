#include "platform/process.h"

#include <unistd.h>

namespace quarix::platform {

uint32_t currentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace quarix::platform
