#pragma once
// What a model needs of the picture library to make, load and let go of the
// texture_2d records it owns: the pictures install both services
// (pictures/model_texture_release.h) at start-up. Without them a model has
// no texture records, since only the picture library makes them.

#include <string>

namespace quarix {

struct Texture2dRecord;
struct TextureRecord;

class ModelTextureRelease {
public:
  virtual ~ModelTextureRelease() = default;
  // Frees the record's page and the record itself (made with
  // gcMallocUncollectable, as the model's material records are).
  virtual void release(Texture2dRecord* texture) = 0;
};

class ModelTextureLoader {
public:
  virtual ~ModelTextureLoader() = default;
  // A new texture_2d record of the file, not loaded yet; null when out of
  // memory. Any thread: the model readers run on the cache's loader thread.
  virtual Texture2dRecord* create(const std::u16string& fileName) = 0;
  // On the window thread: reads the record's file into its page (a file
  // that cannot be read leaves it untextured) and copies its TEXTURE
  // record into the slot. A file that cannot be read is logged.
  virtual void load(Texture2dRecord* texture, TextureRecord& slot) = 0;
};

}  // namespace quarix
