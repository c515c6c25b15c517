#pragma once
// Lets models release the texture_2d records they own.

namespace quarix {

// Installs the process's ModelTextureRelease (scene3d/model_textures.h).
void installModelTextureRelease();

}  // namespace quarix
