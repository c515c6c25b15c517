/*
 * Reads motions for the cache, linking the hierarchy before computing the rest pose, because that
 * computation walks from the root which linking sets.
 */
#include "scene3d/motion_cache.h"

#include "scene3d/motion_files.h"

namespace quarix {

std::unique_ptr<Motion> MotionCacheEntry::read(const uint8_t* data, uint32_t size) {
  std::unique_ptr<Motion> motion(loadMotionFile(name(), data, size));
  if (motion == nullptr) return nullptr;
  motion->buildHierarchy();
  motion->computeBaseMatrices();
  return motion;
}

AssetCache<MotionCacheEntry>& motionCache() { return processAssetCache<MotionCacheEntry>(); }

MotionCachePointer getMotion(const std::u16string& name) { return findOrInsertEntry(motionCache(), name); }

}  // namespace quarix
