#pragma once
// The motion cache: one shared Motion per file name, read through the file
// cache, linked into its hierarchy and given its rest pose.

#include <memory>
#include <string>

#include "assets/file_asset_entry.h"
#include "scene3d/motion.h"

namespace quarix {

class MotionCacheEntry : public FileAssetEntry<MotionCacheEntry, Motion> {
public:
  static constexpr const char* kTraceClassName = "MotionCacheEntry";
  static constexpr const char* kAssetName = "motion";

  using FileAssetEntry::FileAssetEntry;

  // Null until loaded; owned by the entry.
  Motion* motion() const { return asset_.get(); }

private:
  // The file's motion linked into its hierarchy and given its rest pose.
  std::unique_ptr<Motion> read(const uint8_t* data, uint32_t size) override;
};

using MotionCachePointer = std::shared_ptr<MotionCacheEntry>;

// The process's motion cache (case-sensitive names, as the file cache's).
AssetCache<MotionCacheEntry>& motionCache();

// The entry of the name, found (and touched) or inserted; not loaded.
// Callers that keep the motion clear the entry's purgeable flag.
MotionCachePointer getMotion(const std::u16string& name);

}  // namespace quarix
