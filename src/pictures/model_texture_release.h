#pragma once
// Lets models make, load and let go of the texture_2d records they own.

namespace quarix {

// Installs the process's ModelTextureRelease and ModelTextureLoader
// (scene3d/model_textures.h).
void installModelTextureRelease();

}  // namespace quarix
