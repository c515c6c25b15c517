/*
 * Answers the process helper's question for the process id with getpid.
 */
#include "platform/linux/process_helper_linux.h"

#include <unistd.h>

namespace quarix::platform {

uint32_t ProcessHelperDelegate_linux::currentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace quarix::platform
