#pragma once
// The model cache: one shared Model per file name, read through the file
// cache on the calling thread or on the cache's loader thread.

#include <memory>
#include <string>

#include "assets/file_asset_entry.h"
#include "scene3d/model.h"

namespace quarix {

class ModelCacheEntry : public FileAssetEntry<ModelCacheEntry, Model> {
public:
  static constexpr const char* kTraceClassName = "ModelCacheEntry";
  static constexpr const char* kAssetName = "model";

  using FileAssetEntry::FileAssetEntry;

  // Null until loaded; owned by the entry. Its texture files are loaded on
  // the window thread by the model's users (Model::loadPendingTextures).
  Model* model() const { return isLoaded() ? asset_.get() : nullptr; }

private:
  std::unique_ptr<Model> read(const uint8_t* data, uint32_t size) override;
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
