// Any out-of-band text a peer may send: the protocol handler must parse it
// without crashing. The manager's hub reaches nobody and the singleton rule
// only counts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/ipc/service_manager.h"

namespace {
void noEnd() {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarix::QuarixRuntime::IpcServiceManager manager(&noEnd);
  static const bool once = [] {
    manager.registerSingleton("solo");
    manager.registerService("clock");
    return true;
  }();
  (void)once;
  manager.onOutOfBandMessage(std::string(reinterpret_cast<const char*>(data), size));
  manager.instanceCount("*");
  return 0;
}
