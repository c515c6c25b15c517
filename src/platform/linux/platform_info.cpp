/*
 * Supplies the fixed platform name on Linux.
 */
#include "platform/platform_info.h"

namespace quarix::platform {

const char* platformName() { return "linux"; }

}  // namespace quarix::platform
