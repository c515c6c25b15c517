#include "host/process_end.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/ipc_delegate.h"

namespace quarix {

void endProcess(int status) {
#if defined(__SANITIZE_ADDRESS__)
  std::exit(status);
#else
  // A stream a library or a script left buffered (stdout into a pipe).
  std::fflush(nullptr);
  platform::removeIpcChannelFiles();
  ::_exit(status);
#endif
}

}  // namespace quarix
