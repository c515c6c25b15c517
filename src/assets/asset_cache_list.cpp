#include <mutex>
#include <vector>

#include "assets/asset_cache.h"

namespace quarix {
namespace {

std::mutex listMutex;

std::vector<AssetCacheControl*>& cacheList() {
  static auto* list = new std::vector<AssetCacheControl*>();
  return *list;
}

// A copy, so that a cache's own work never runs under the list's lock.
std::vector<AssetCacheControl*> registeredCaches() {
  std::lock_guard<std::mutex> guard(listMutex);
  return cacheList();
}

}  // namespace

void registerAssetCache(AssetCacheControl* cache) {
  std::lock_guard<std::mutex> guard(listMutex);
  cacheList().push_back(cache);
}

void ageAssetCaches() {
  for (AssetCacheControl* cache : registeredCaches()) cache->update();
}

void stopAssetCacheThreads() {
  for (AssetCacheControl* cache : registeredCaches()) cache->stopThread();
}

void removeFromAssetCaches(const std::u16string& name) {
  for (AssetCacheControl* cache : registeredCaches()) cache->remove(name);
}

}  // namespace quarix
