#include "host/process_end.h"

#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/ipc_delegate.h"

namespace quarix {

void endProcess(int status) {
  // A stream a library or a script left buffered (stdout into a pipe).
  std::fflush(nullptr);
  platform::removeIpcChannelFiles();
#if defined(__SANITIZE_ADDRESS__)
  // The leak check a normal exit would run, run here. The libraries'
  // teardown is skipped as in every other build: run, it met threads still
  // calling into them (a sound streaming at the end tore down under it).
  __lsan_do_leak_check();
#endif
  ::_exit(status);
}

}  // namespace quarix
