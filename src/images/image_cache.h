#pragma once
// The image cache: decoded pictures, one entry per file name and requested
// size, loaded at once or on the cache's loader thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "assets/asset_cache.h"
#include "images/image.h"

namespace quarix {

// Separates the file name from the requested size in a key, so that every
// size of one file can be found by cutting keys there.
inline constexpr char16_t kImageKeySizeSeparator = u'\x01';

class ImageCacheEntry : public AssetCache<ImageCacheEntry>::Entry {
public:
  static constexpr const char* kTraceClassName = "ImageCacheEntry";

  // A requested side of 0 puts no limit on that side.
  explicit ImageCacheEntry(std::u16string name, int32_t requestedWidth = 0, int32_t requestedHeight = 0);
  ~ImageCacheEntry() override;

  // True when the image is held. A failed entry stays failed and is not
  // read again.
  bool load() override;

  int32_t requestedWidth() const { return requestedWidth_; }
  int32_t requestedHeight() const { return requestedHeight_; }
  // Null until loaded; read it only once isLoaded() is true.
  const Image* image() const { return image_.get(); }
  // True the first time it is asked of a failed entry (on any thread), so
  // that whoever reports the failure reports it once.
  bool claimFailureReport() { return state() > kEntryLoaded && !failureReported_.exchange(true); }

private:
  bool loadHeld();

  const int32_t requestedWidth_;
  const int32_t requestedHeight_;
  std::unique_ptr<Image> image_;
  std::atomic<bool> failureReported_{false};
};

using ImageCachePointer = std::shared_ptr<ImageCacheEntry>;

// Caseless keys; removing a name drops every size of that file.
class ImageCache : public CaselessAssetCache<ImageCacheEntry> {
public:
  bool remove(const std::u16string& name) override { return removeByName(name); }
  bool removeByName(const std::u16string& name);
};

// The process's image cache, aged and stopped with the other caches.
ImageCache& imageCache();

// The name alone when both sides are 0, else name U+0001 "WxH".
std::u16string imageCacheKey(const std::u16string& name, int32_t width, int32_t height);

// The shared entry of the name at the requested size, created (not loaded)
// on a miss.
ImageCachePointer getOrCreateImageEntry(const std::u16string& name, int32_t width, int32_t height);

}  // namespace quarix
