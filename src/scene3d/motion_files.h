#pragma once
// Motion files by extension: ".htr" (HTR), ".qvx" (packaged motions) and
// the model files ".b3d" and ".bz3", whose skeleton motion their reader
// gives (scene3d/bz3.h).

#include <cstdint>
#include <string>

#include "scene3d/motion.h"

namespace quarix {

// The motion read from the bytes by the name's extension (compared without
// case), named after it; null for a name without a motion extension or a
// reader's refusal (logged). Throws the readers' texts (MotionReadError).
Motion* loadMotionFile(const std::u16string& name, const uint8_t* data, uint32_t size);
// Writes the motion by the path's extension: ".htr" is written (0, or -1
// as writeHtr answers); the other motion extensions are "not implemented"
// and any other path names no format: both -1, logged.
int saveMotionFile(const std::u16string& path, const Motion& motion);

}  // namespace quarix
