/*
 * Creates a texture record for a picture file name and offers this through the service registry.
 */
#include "pictures/picture_textures.h"

#include "pictures/texture_natives.h"
#include "scene3d/picture_textures.h"
#include "support/memory.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// Records made like the models' textures, so that ModelTextureRelease
// gives them back.
class PictureFileTextures final : public PictureTextures {
public:
  // Null means the allocation failed; the outcome of loadTexture2d does not change the result.
  Texture2dRecord* load(const ScriptString* filename) override {
    auto* texture = static_cast<Texture2dRecord*>(trackedNew(sizeof(Texture2dRecord), __FILE__, __LINE__));
    if (texture == nullptr) return nullptr;
    initTexture2d(texture);
    texture->filename = copyScriptString(filename);
    loadTexture2d(texture);
    return texture;
  }
};

}  // namespace

void installPictureTextures() {
  // Static, because the registry is given its address and uses it after this function returns.
  static PictureFileTextures textures;
  services().install<PictureTextures>(&textures);
}

}  // namespace quarix
