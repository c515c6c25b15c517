#pragma once
// The texture cache: a picture file at a requested size, decoded through the
// image cache and uploaded into an atlas slot, shared by every object that
// shows the same file at the same size.

#include <cstdint>
#include <memory>
#include <string>

#include "assets/asset_cache.h"

namespace quarix {

struct AtlasSlot;

class TextureCacheEntry : public AssetCache<TextureCacheEntry>::Entry {
public:
  static constexpr const char* kTraceClassName = "TextureCacheEntry";

  explicit TextureCacheEntry(std::u16string name, int32_t requestedWidth = 0, int32_t requestedHeight = 0,
                             bool mipmaps = false);
  // Frees the slot: nothing may draw it afterwards.
  ~TextureCacheEntry() override;

  // Loads the picture now, on the calling thread, and uploads it. A failed
  // entry keeps the image entry's failure and is not tried again.
  bool load() override;

  int32_t requestedWidth() const { return requestedWidth_; }
  int32_t requestedHeight() const { return requestedHeight_; }
  bool mipmaps() const { return mipmaps_; }
  bool bordered() const { return bordered_; }
  // Null until loaded.
  AtlasSlot* slot() const { return slot_; }

private:
  bool loadHeld();

  const int32_t requestedWidth_;
  const int32_t requestedHeight_;
  const bool mipmaps_;
  const bool bordered_ = true;
  AtlasSlot* slot_ = nullptr;
};

using TextureCachePointer = std::shared_ptr<TextureCacheEntry>;

class TextureCache : public CaselessAssetCache<TextureCacheEntry> {
public:
  bool remove(const std::u16string& name) override { return removeByName(name); }
  // Drops the name with all its sized and mipmapped variants.
  bool removeByName(const std::u16string& name);
};

TextureCache& textureCache();

// The name; then U+0001 "WxH" when a side is non-zero; then U+0001 "M" for
// mipmaps.
std::u16string textureCacheKey(const std::u16string& name, int32_t width, int32_t height, bool mipmaps);

// The shared entry, created (not loaded) on a miss; callers load it each
// time they draw.
TextureCachePointer getOrCreateTexture(const std::u16string& name, int32_t width, int32_t height, bool mipmaps);

}  // namespace quarix
