/*
 * Serves 3D models' texture_2d records through two services backed by one object that keeps no
 * state of its own. A record passes through create, load and release in that order. Loading reads
 * the picture named by the record, then copies the base texture record into the slot the caller
 * passes. A picture that cannot be read is logged and is not treated as an error.
 */
#include "pictures/model_texture_release.h"

#include <new>

#include "pictures/texture_natives.h"
#include "scene3d/model_textures.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

class PictureModelTextures final : public ModelTextureRelease, public ModelTextureLoader {
public:
  void release(Texture2dRecord* texture) override {
    // Runs while the record's memory is still there, since it works on the record itself.
    releaseTexture2d(texture);
    trackedDelete(texture, __FILE__, __LINE__);
  }

  Texture2dRecord* create(const std::u16string& fileName) override {
    // Scanned, so that the file name (a collected string) stays alive.
    void* memory = gcMallocUncollectable(sizeof(Texture2dRecord));
    // The caller gets null too, which load accepts and ignores.
    if (memory == nullptr) return nullptr;
    auto* texture = new (memory) Texture2dRecord{};
    initTexture2d(texture);
    texture->filename = scriptStringFromWide(fileName);
    return texture;
  }

  void load(Texture2dRecord* texture, TextureRecord& slot) override {
    if (texture == nullptr) return;
    loadTexture2d(texture);
    // The slot is filled before the check below, so it is written whether or not the read
    // succeeded.
    copyTextureRecord(slot, texture->base);
    if (texture->base.texture == nullptr) {
      logPrintf(kLogWarning, "loadTexture2d('%s'): the model's texture cannot be read; its material is drawn without it",
                toUtf8OrEmpty(texture->filename).c_str());
    }
  }
};

}  // namespace

void installModelTextureRelease() {
  // Static, because the registry is handed plain pointers that have to stay valid after this
  // function returns.
  static PictureModelTextures textures;
  services().install<ModelTextureRelease>(&textures);
  services().install<ModelTextureLoader>(&textures);
}

}  // namespace quarix
