#include "pictures/model_texture_release.h"

#include "pictures/texture_natives.h"
#include "scene3d/model_textures.h"
#include "support/memory.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

class PictureModelTextures final : public ModelTextureRelease {
public:
  void release(Texture2dRecord* texture) override {
    releaseTexture2d(texture);
    trackedDelete(texture, __FILE__, __LINE__);
  }
};

}  // namespace

void installModelTextureRelease() {
  static PictureModelTextures textures;
  services().install<ModelTextureRelease>(&textures);
}

}  // namespace quarix
