#pragma once
// The texture cache: a picture file at a requested size, decoded through the
// image cache and uploaded into an atlas slot, shared by every object that
// shows the same file at the same size.

#include <cstdint>
#include <memory>
#include <string>

#include "assets/asset_cache.h"
#include "images/image_cache.h"
#include "renderers/atlas/slot_upload_job.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/atlas/upload_budget.h"

namespace quarix {

class TextureCacheEntry : public AssetCache<TextureCacheEntry>::Entry {
public:
  static constexpr const char* kTraceClassName = "TextureCacheEntry";

  explicit TextureCacheEntry(std::u16string name, int32_t requestedWidth = 0, int32_t requestedHeight = 0,
                             bool mipmaps = false);
  // Frees the slot: nothing may draw it afterwards.
  ~TextureCacheEntry() override;

  // Loads the picture now, on the calling thread, and uploads it whole. A
  // failed entry keeps the image entry's failure and is not tried again.
  bool load() override;
  // The same load without holding up the frame, for pictures decoded on
  // the image cache's loader thread; called once per frame while drawing,
  // it returns true once the whole picture is on its page. The slot's
  // pixels (border, mipmap levels) are made on a loader thread and go up
  // while the frame's upload share lasts. A picture not yet decoded is
  // queued on the image cache's loader thread.
  bool loadStep();

  int32_t requestedWidth() const { return requestedWidth_; }
  int32_t requestedHeight() const { return requestedHeight_; }
  bool mipmaps() const { return mipmaps_; }
  bool bordered() const { return bordered_; }
  // Null until loaded: a slot whose upload is still going on is not shown.
  AtlasSlot* slot() const { return isLoaded() ? slot_ : nullptr; }

private:
  bool loadHeld();
  bool loadStepHeld();
  // The slot and the job that makes its pixels, for a decoded picture.
  bool startUpload(const ImageCachePointer& picture);
  // One more share of the upload (all of it without a budget); true once done.
  bool continueUpload(UploadBudget* budget);
  // The image entry's failure becomes this entry's.
  bool failLike(const ImageCacheEntry& picture);

  const int32_t requestedWidth_;
  const int32_t requestedHeight_;
  const bool mipmaps_;
  const bool bordered_ = true;
  AtlasSlot* slot_ = nullptr;
  SlotUploadJobPointer job_;  // while the upload goes on
  SlotUploadCursor cursor_;
};

using TextureCachePointer = std::shared_ptr<TextureCacheEntry>;

// How long the window thread may spend on uploads of pictures per frame.
inline constexpr double kUploadMillisecondsPerFrame = 4.0;

class TextureCache : public CaselessAssetCache<TextureCacheEntry> {
public:
  bool remove(const std::u16string& name) override { return removeByName(name); }
  // Drops the name with all its sized and mipmapped variants.
  bool removeByName(const std::u16string& name);
  // Once per frame: a new share of upload time, then the ageing.
  void update() override;
  // The cache's loader thread and the one that lays out slot pixels.
  bool stopThread() override;

  void queueUploadJob(const SlotUploadJobPointer& job) { uploads_.queue(job); }
  UploadBudget& uploadBudget() { return budget_; }

private:
  SlotUploadLoader uploads_;
  UploadBudget budget_{kUploadMillisecondsPerFrame};
};

TextureCache& textureCache();

// The name; then U+0001 "WxH" when a side is non-zero; then U+0001 "M" for
// mipmaps.
std::u16string textureCacheKey(const std::u16string& name, int32_t width, int32_t height, bool mipmaps);

// The shared entry, created (not loaded) on a miss; callers load it each
// time they draw.
TextureCachePointer getOrCreateTexture(const std::u16string& name, int32_t width, int32_t height, bool mipmaps);

}  // namespace quarix
