#pragma once
// Lets the scene's drawables load picture files as textures.

namespace quarix {

// Installs the process's PictureTextures (scene3d/picture_textures.h).
void installPictureTextures();

}  // namespace quarix
