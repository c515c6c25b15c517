#pragma once
// Models of every other format, read through the import library (Assimp):
// one mesh component per imported mesh, one material per imported material,
// up to four texture files per material.

#include <string>

#include "scene3d/model.h"

namespace quarix {

// The model of the file, which the import library opens by its path (files
// in packages or behind URLs cannot be imported); null after "File type
// not supported for assimp loader." or "ASSIMP failed: %s". Imports run one
// at a time. Texture records are made and loaded later, as the engine
// format's reader does (Model::loadPendingTextures), and owned by the model.
Model* loadModelAssimp(const std::u16string& name);

}  // namespace quarix
