// libFuzzer target: any bytes as a model file, read as a model and as the
// motion of its skeleton, then written back and drawn on by the geometry
// operations that every loaded model meets.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "scene3d/bz3.h"
#include "support/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::gcInit();
  const auto length = static_cast<uint32_t>(size);
  try {
    std::unique_ptr<quarix::Model> model(quarix::readBz3Model(u"fuzz/model.bz3", data, length));
    if (model != nullptr) {
      std::unique_ptr<quarix::Model> copy(model->clone());
      if (copy != nullptr) {
        copy->calcSmoothNormals();
        copy->expandIndexedVertices();
        copy->calcFlatNormals();
      }
      quarix::writeBz3Model(u"/dev/null", *model);
    }
  } catch (const quarix::Bz3ReadError&) {
  }
  try {
    std::unique_ptr<quarix::Motion> motion(quarix::readBz3Motion(data, length));
    if (motion != nullptr) {
      motion->buildHierarchy();
      motion->computeBaseMatrices();
      motion->evaluate(motion->length / 2, true);
    }
  } catch (const quarix::Bz3ReadError&) {
  }
  return 0;
}
