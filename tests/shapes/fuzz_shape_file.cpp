// libFuzzer target: the shape file reader and the replay of what it read,
// onto a canvas that widens the bounds as flattening would.
#include <cstddef>
#include <cstdint>

#include "recording_canvas.h"
#include "shapes/shape_file.h"
#include "shapes/shape_file_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarix::ShapeFileDrawing drawing;
  try {
    if (quarix::readShapeFile(data, size, drawing) != quarix::ShapeFileResult::kRead) return 0;
  } catch (const quarix::ShapeFileError&) {
    return 0;
  }
  quarix::test::RecordingCanvas canvas;
  quarix::replayShapeFile(drawing, {0.5f, 1.0f, 0x000000FFu}, canvas);
  return 0;
}
