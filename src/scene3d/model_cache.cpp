#include "scene3d/model_cache.h"

#include <set>

#include "scene3d/model_files.h"

namespace quarix {

std::unique_ptr<Model> ModelCacheEntry::read(const uint8_t* data, uint32_t size) {
  return std::unique_ptr<Model>(loadModelFile(name(), data, size));
}

AssetCache<ModelCacheEntry>& modelCache() { return processAssetCache<ModelCacheEntry>(); }

ModelCachePointer getModel(const std::u16string& name) { return findOrInsertEntry(modelCache(), name); }

Model* loadModelNow(const std::u16string& name) {
  ModelCachePointer entry = getModel(name);
  entry->setPurgeable(false);
  if (!entry->load()) return nullptr;
  // Objects keep the bare model: the entry lives for the process, even
  // should its name be removed from the caches.
  static auto* kept = new std::set<ModelCachePointer>();
  kept->insert(entry);
  Model* model = entry->model();
  if (model != nullptr) model->loadPendingTextures();
  return model;
}

}  // namespace quarix
