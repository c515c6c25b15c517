// libFuzzer target: the shape file reader and the geometry of what it read,
// as a shape showing the file builds it (flattened, filled, outlined and
// stroked into a builder).
#include <cstddef>
#include <cstdint>

#include "shapes/shape_file.h"
#include "shapes/shape_file_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::ShapeFileDrawing drawing;
  try {
    if (quarix::readShapeFile(data, size, drawing) != quarix::ShapeFileResult::kRead) return 0;
  } catch (const quarix::ShapeFileError&) {
    return 0;
  }
  quarix::buildShapeFileModel(drawing, {0.5f, 1.0f, 0x000000FFu});
  return 0;
}
