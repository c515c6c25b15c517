// The engine's entry point. Until the runtime host exists it only records the
// log file and writes the version line.
#include <cstring>
#include <string>

#include "support/log.h"
#include "support/version.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strncmp(argument, "--output=", 9) == 0) quarix::setLogFilePath(argument + 9);
  }
  quarix::logPrintf(quarix::kLogInfo, "%s version %s", "glimmerdesk", QUARIX_VERSION_TEXT);
  return 0;
}
