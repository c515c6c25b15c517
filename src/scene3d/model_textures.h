#pragma once
// What a model needs of the picture library to let go of the texture_2d
// records it owns: the pictures install it (pictures/model_texture_release.h)
// at start-up. Without it a model has no texture records to release, since
// only the picture library makes them.

namespace quarix {

struct Texture2dRecord;

class ModelTextureRelease {
public:
  virtual ~ModelTextureRelease() = default;
  // Frees the record's page and the record itself (made with
  // gcMallocUncollectable, as the model's material records are).
  virtual void release(Texture2dRecord* texture) = 0;
};

}  // namespace quarix
