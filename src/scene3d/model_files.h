#pragma once
// Model files by extension: ".bz3" and ".b3d" are the engine's own format
// (scene3d/bz3.h); every other extension goes to the import library, which
// opens the file by its path (scene3d/assimp_import.h).

#include <cstdint>
#include <string>

#include "scene3d/model.h"

namespace quarix {

// The model of the named file: its bytes for the engine's own format, the
// file on disk otherwise. Null for a name without an extension and when the
// reader refuses the file (the readers log why). Throws the engine format's
// reader texts (Bz3ReadError).
Model* loadModelFile(const std::u16string& name, const uint8_t* data, uint32_t size);
// Writes the model in the engine's own format: its writer's answer (0 or
// -1). Any other extension logs "not supported." and answers -1; a name
// without an extension writes nothing and answers 0.
int saveModelFile(const std::u16string& name, const Model& model);

}  // namespace quarix
