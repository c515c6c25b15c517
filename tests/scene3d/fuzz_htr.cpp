// libFuzzer target: any bytes as an HTR file.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "scene3d/htr.h"
#include "scene3d/motion_keys.h"
#include "support/memory.h"

// MotionReadError is an expected answer to malformed bytes and ends the run normally. Any other
// exception escapes to libFuzzer as a crash. A null motion skips the evaluation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::gcInit();
  try {
    std::unique_ptr<quarix::Motion> motion(quarix::readHtr(data, static_cast<uint32_t>(size)));
    if (motion != nullptr) {
      motion->buildHierarchy();
      motion->computeBaseMatrices();
      motion->evaluate(motion->length / 2, true);
    }
  } catch (const quarix::MotionReadError&) {
  }
  return 0;
}
