#pragma once
// Motion files by extension: ".htr" (HTR), ".qvx" (packaged motions) and
// the model files ".b3d" and ".bz3", whose skeleton motion their reader
// gives.

#include <cstdint>
#include <string>

#include "scene3d/motion.h"

namespace quarix {

// The skeleton motion of a model file's bytes, or null; throws the
// reader's texts (MotionReadError).
using ModelMotionReader = Motion* (*)(const uint8_t* data, uint32_t size);
// Installed by the model file reader, which lives with the models; until
// then ".b3d" and ".bz3" names load no motion (logged).
void setModelMotionReader(ModelMotionReader reader);

// The motion read from the bytes by the name's extension (compared without
// case), named after it; null for a name without a motion extension or a
// reader's refusal (logged). Throws the readers' texts (MotionReadError).
Motion* loadMotionFile(const std::u16string& name, const uint8_t* data, uint32_t size);
// Writes the motion by the path's extension: ".htr" is written (0, or -1
// as writeHtr answers); the other motion extensions are "not implemented"
// and any other path names no format: both -1, logged.
int saveMotionFile(const std::u16string& path, const Motion& motion);

}  // namespace quarix
