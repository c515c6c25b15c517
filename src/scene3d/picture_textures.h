#pragma once
// What the scene's own drawables need of the picture library to texture
// themselves with a picture file: the pictures install it
// (pictures/picture_textures.h) at start-up. Without it nothing is textured.

#include "script/script_string.h"

namespace quarix {

struct Texture2dRecord;

class PictureTextures {
public:
  virtual ~PictureTextures() = default;
  // A new texture_2d record holding the file's picture; its texture is none
  // when the file cannot be read. Give it back with ModelTextureRelease
  // (scene3d/model_textures.h). Null when out of memory.
  virtual Texture2dRecord* load(const ScriptString* filename) = 0;
};

}  // namespace quarix
