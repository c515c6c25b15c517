/*
 * Asks the system for the process id and the host name.
 */
#include "platform/process.h"

#include <unistd.h>

#include <climits>

namespace quarix::platform {

uint32_t currentProcessId() { return static_cast<uint32_t>(getpid()); }

std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte is held back and stays zero, so the name is terminated even when cut.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace quarix::platform
