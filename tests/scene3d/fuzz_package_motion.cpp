// libFuzzer target: any bytes as a packaged motion.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "scene3d/motion_keys.h"
#include "scene3d/package_motion.h"
#include "support/memory.h"

// MotionReadError ends the run normally, while another exception escapes to libFuzzer as a crash.
// An accepted motion is evaluated at half its length, so its tracks are used too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::gcInit();
  try {
    std::unique_ptr<quarix::Motion> motion(quarix::readPackageMotion(data, static_cast<uint32_t>(size)));
    motion->buildHierarchy();
    motion->computeBaseMatrices();
    motion->evaluate(motion->length / 2, true);
  } catch (const quarix::MotionReadError&) {
  }
  return 0;
}
