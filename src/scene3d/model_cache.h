#pragma once
// The model cache: one shared Model per file name, read through the file
// cache on the calling thread or on the cache's loader thread.

#include <memory>
#include <string>

#include "assets/asset_cache.h"
#include "scene3d/model.h"

namespace quarix {

class ModelCacheEntry : public AssetCache<ModelCacheEntry>::Entry {
public:
  static constexpr const char* kTraceClassName = "ModelCacheEntry";

  explicit ModelCacheEntry(std::u16string name);
  ~ModelCacheEntry() override;

  // True when the model is held. The file's failure state (3 cannot open,
  // 4 empty name, 5 short read) or 6 (no model in it) is kept, and a failed
  // entry is never read again. The model is stored before the state says
  // loaded: other threads look at it only after seeing that.
  bool load() override;
  // Null until loaded; owned by the entry. Its texture files are loaded on
  // the window thread by the model's users (Model::loadPendingTextures).
  Model* model() const { return isLoaded() ? model_.get() : nullptr; }

private:
  bool loadHeld();

  std::unique_ptr<Model> model_;
};

using ModelCachePointer = std::shared_ptr<ModelCacheEntry>;

// The process's model cache (case-sensitive names, as the file cache's).
AssetCache<ModelCacheEntry>& modelCache();

// The entry of the name, found (and touched) or inserted; not loaded.
// Callers that keep the model clear the entry's purgeable flag.
ModelCachePointer getModel(const std::u16string& name);

// On the window thread: the model of the entry of the name, loaded now and
// its textures with it; the entry is never purged or dropped afterwards.
// Null, with the entry failed, when the file gives no model.
Model* loadModelNow(const std::u16string& name);

}  // namespace quarix
