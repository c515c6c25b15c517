#pragma once

namespace quarix::platform {

// The name of the platform layer this build uses.
const char* platformName();

}  // namespace quarix::platform
