#pragma once
// The motion cache: one shared Motion per file name, read through the file
// cache, linked into its hierarchy and given its rest pose.

#include <memory>
#include <string>

#include "assets/asset_cache.h"
#include "scene3d/motion.h"

namespace quarix {

class MotionCacheEntry : public AssetCache<MotionCacheEntry>::Entry {
public:
  static constexpr const char* kTraceClassName = "MotionCacheEntry";

  explicit MotionCacheEntry(std::u16string name);
  ~MotionCacheEntry() override;

  // True when the motion is held. The file's failure state (3 cannot open,
  // 4 empty name, 5 short read) or 6 (no motion in it, logged) is kept, and
  // a failed entry is never read again.
  bool load() override;
  // Null until loaded; owned by the entry.
  Motion* motion() const { return motion_.get(); }

private:
  bool loadHeld();

  std::unique_ptr<Motion> motion_;
};

using MotionCachePointer = std::shared_ptr<MotionCacheEntry>;

// The process's motion cache (case-sensitive names, as the file cache's).
AssetCache<MotionCacheEntry>& motionCache();

// The entry of the name, found (and touched) or inserted; not loaded.
// Callers that keep the motion clear the entry's purgeable flag.
MotionCachePointer getMotion(const std::u16string& name);

}  // namespace quarix
