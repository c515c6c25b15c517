#include "scene3d/model_cache.h"

#include <exception>
#include <set>

#include "assets/file_cache.h"
#include "scene3d/model_files.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {

ModelCacheEntry::ModelCacheEntry(std::u16string name) : Entry(std::move(name)) {
  logPrintf(21, "%s('%s')", "ModelCacheEntry::ModelCacheEntry", detail::pathToUtf8(this->name()).c_str());
}

ModelCacheEntry::~ModelCacheEntry() {
  logPrintf(21, "%s('%s')", "ModelCacheEntry::~ModelCacheEntry", detail::pathToUtf8(name()).c_str());
}

bool ModelCacheEntry::load() {
  loadLock_.enter();
  bool loaded = false;
  try {
    loaded = loadHeld();
  } catch (const std::exception& error) {
    logPrintf(kLogWarning, "ModelCacheEntry::load('%s'): %s", detail::pathToUtf8(name()).c_str(), error.what());
    setState(kEntryDecodeFailed);
  }
  loadLock_.leave();
  return loaded;
}

bool ModelCacheEntry::loadHeld() {
  if (isLoaded()) return true;
  if (state() > kEntryLoaded) return false;
  FileCachePointer file = getOrCreateFileEntry(name());
  if (!file->load()) {
    const int32_t reason = file->state();
    setState(reason > kEntryLoaded ? reason : kEntryCannotOpen);
    // Said once: a failed entry is never read again.
    logPrintf(kLogWarning, "ModelCacheEntry::load('%s'): the file cannot be read", detail::pathToUtf8(name()).c_str());
    return false;
  }
  std::unique_ptr<Model> model(loadModelFile(name(), file->data(), file->size()));
  if (model == nullptr) {
    // The reader said why, if it was asked; this names the file.
    logPrintf(kLogWarning, "ModelCacheEntry::load('%s'): no model was read", detail::pathToUtf8(name()).c_str());
    setState(kEntryDecodeFailed);
    return false;
  }
  model_ = std::move(model);
  setState(kEntryLoaded);
  return true;
}

AssetCache<ModelCacheEntry>& modelCache() {
  // Never destroyed: loader threads and late users may outlive static teardown.
  static auto* cache = [] {
    auto* made = new AssetCache<ModelCacheEntry>();
    registerAssetCache(made);
    return made;
  }();
  return *cache;
}

ModelCachePointer getModel(const std::u16string& name) {
  if (ModelCachePointer found = modelCache().find(name)) return found;
  return modelCache().insert(name, std::make_shared<ModelCacheEntry>(name));
}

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
