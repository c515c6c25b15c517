#include "scene3d/motion_cache.h"

#include <exception>

#include "assets/file_cache.h"
#include "scene3d/motion_files.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {

MotionCacheEntry::MotionCacheEntry(std::u16string name) : Entry(std::move(name)) {
  logPrintf(21, "%s('%s')", "MotionCacheEntry::MotionCacheEntry", detail::pathToUtf8(this->name()).c_str());
}

MotionCacheEntry::~MotionCacheEntry() {
  logPrintf(21, "%s('%s')", "MotionCacheEntry::~MotionCacheEntry", detail::pathToUtf8(name()).c_str());
}

bool MotionCacheEntry::load() {
  loadLock_.enter();
  bool loaded = false;
  try {
    loaded = loadHeld();
  } catch (const std::exception& error) {
    logPrintf(kLogWarning, "MotionCacheEntry::load('%s'): %s", detail::pathToUtf8(name()).c_str(), error.what());
    setState(kEntryDecodeFailed);
  }
  loadLock_.leave();
  return loaded;
}

bool MotionCacheEntry::loadHeld() {
  if (isLoaded()) return true;
  if (state() > kEntryLoaded) return false;
  FileCachePointer file = getOrCreateFileEntry(name());
  if (!file->load()) {
    const int32_t reason = file->state();
    setState(reason > kEntryLoaded ? reason : kEntryCannotOpen);
    // Said once: a failed entry is never read again.
    logPrintf(kLogWarning, "MotionCacheEntry::load('%s'): the file cannot be read", detail::pathToUtf8(name()).c_str());
    return false;
  }
  std::unique_ptr<Motion> motion(loadMotionFile(name(), file->data(), file->size()));
  if (motion == nullptr) {
    // The reader said why; this names the file.
    logPrintf(kLogWarning, "MotionCacheEntry::load('%s'): no motion was read", detail::pathToUtf8(name()).c_str());
    setState(kEntryDecodeFailed);
    return false;
  }
  motion->buildHierarchy();
  motion->computeBaseMatrices();
  motion_ = std::move(motion);
  setState(kEntryLoaded);
  return true;
}

AssetCache<MotionCacheEntry>& motionCache() {
  // Never destroyed: loader threads and late users may outlive static teardown.
  static auto* cache = [] {
    auto* made = new AssetCache<MotionCacheEntry>();
    registerAssetCache(made);
    return made;
  }();
  return *cache;
}

MotionCachePointer getMotion(const std::u16string& name) {
  if (MotionCachePointer found = motionCache().find(name)) return found;
  return motionCache().insert(name, std::make_shared<MotionCacheEntry>(name));
}

}  // namespace quarix
