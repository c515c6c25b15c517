/*
 * Turns a decoded picture into an uploaded atlas slot. An entry gets its image from the image
 * cache, reserves a slot, has a SlotUploadJob lay out the pixels and sends them to the page
 * through a cursor that remembers how far it got. load() does all of this in one call, while
 * loadStep() returns between stages and draws on the cache's per-frame budget. Both keep their
 * progress in slot_, job_ and cursor_ under loadLock_, so load() can finish what loadStep() began.
 */
#include "renderers/atlas/texture_cache.h"

#include <string>

#include "images/image_cache.h"
#include "renderers/atlas/slot_pixels.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/renderer.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// removeByName cuts keys at the first separator, so a file name must not contain it.
constexpr char16_t kKeySeparator = u'\x01';
constexpr int32_t kRecommendedTextureSide = 1024;

std::u16string asciiDecimal(int32_t value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

TextureCacheEntry::TextureCacheEntry(std::u16string name, int32_t requestedWidth, int32_t requestedHeight,
                                     bool mipmaps)
    : Entry(std::move(name)), requestedWidth_(requestedWidth), requestedHeight_(requestedHeight), mipmaps_(mipmaps) {
  // The parameter has been moved from by now, hence this->name().
  logPrintf(21, "%s('%s')", "TextureCacheEntry::TextureCacheEntry", detail::pathToUtf8(this->name()).c_str());
}

TextureCacheEntry::~TextureCacheEntry() {
  logPrintf(21, "%s('%s')", "TextureCacheEntry::~TextureCacheEntry", detail::pathToUtf8(name()).c_str());
  // Tests slot_ and not slot(), which is null during an upload and would leak the slot.
  if (slot_ != nullptr) textureAtlas().atlasFree(slot_);
}

bool TextureCacheEntry::load() {
  loadLock_.enter();
  const bool loaded = loadHeld();
  loadLock_.leave();
  return loaded;
}

bool TextureCacheEntry::loadStep() {
  loadLock_.enter();
  const bool loaded = loadStepHeld();
  loadLock_.leave();
  return loaded;
}

bool TextureCacheEntry::loadHeld() {
  if (isLoaded()) return true;
  // States above kEntryLoaded are failures and final.
  if (state() > kEntryLoaded) return false;
  if (job_ == nullptr) {
    ImageCachePointer picture = getOrCreateImageEntry(name(), requestedWidth_, requestedHeight_);
    if (!picture->load() || picture->image() == nullptr) return failLike(*picture);
    if (!startUpload(picture)) return false;
  }
  // Built here unless the loader thread has built it (or is building it).
  job_->load();
  return continueUpload(nullptr);
}

bool TextureCacheEntry::loadStepHeld() {
  if (isLoaded()) return true;
  if (state() > kEntryLoaded) return false;
  if (job_ == nullptr) {
    ImageCachePointer picture = getOrCreateImageEntry(name(), requestedWidth_, requestedHeight_);
    if (!picture->isLoaded()) {
      // A failed or already decoded picture is not queued; otherwise loadAsync is called again on
      // each step until one of the two holds.
      if (picture->state() > kEntryLoaded) return failLike(*picture);
      imageCache().loadAsync(picture);
      return false;
    }
    if (!startUpload(picture)) return false;
    textureCache().queueUploadJob(job_);
    return false;
  }
  // Waits only while the job is undecided: a failed one goes on to continueUpload, which ends the
  // entry.
  if (!job_->isLoaded() && job_->state() <= kEntryLoaded) return false;
  return continueUpload(&textureCache().uploadBudget());
}

bool TextureCacheEntry::failLike(const ImageCacheEntry& picture) {
  const int32_t reason = picture.state();
  // A picture that reports no failure but has no image counts as a decode failure.
  setState(reason > kEntryLoaded ? reason : kEntryDecodeFailed);
  return false;
}

bool TextureCacheEntry::startUpload(const ImageCachePointer& picture) {
  const Image& image = *picture->image();
  Renderer* renderer = services().find<Renderer>();
  int32_t flags = mipmaps_ ? kSlotMipmaps : 0;
  // A dedicated page has no neighbours to bleed in, so this choice wins over the border.
  if (renderer != nullptr && renderer->prefersDedicatedTextures()) {
    flags |= kSlotDedicated;
  } else if (bordered_) {
    flags |= kSlotBordered;
  }
  AtlasSlot* slot =
      textureAtlas().atlasAllocate(static_cast<int32_t>(image.type), flags, image.width, image.height, nullptr, nullptr);
  if (slot == nullptr) {
    setState(kEntryDecodeFailed);
    return false;
  }
  // The texture the picture takes is its slot, border included: a picture
  // that gets a page of its own has no border to count.
  const std::string utf8Name = detail::pathToUtf8(name());
  // Only warns; loading goes on. A picture 1008 wide with its border of 8 on both sides makes
  // 1024, which is still within the limit.
  if (slot->width > kRecommendedTextureSide || slot->height > kRecommendedTextureSide) {
    logPrintf(kLogWarning, "Size of '%s' exceeds the recommended texture size for graphics card (1024x1024).",
              utf8Name.c_str());
  }
  if (renderer != nullptr) {
    const int32_t maximum = renderer->maxTextureSize();
    // A negative maximum skips the check.
    if (maximum >= 0 && (maximum < slot->width || maximum < slot->height)) {
      logPrintf(kLogWarning, "Size of '%s' exceeds the maximum texture size for graphics card (%dx%d).",
                utf8Name.c_str(), maximum, maximum);
    }
  }
  slot_ = slot;
  // The cursor indexes the levels of the new job, so both are replaced together.
  cursor_ = SlotUploadCursor{};
  job_ = std::make_shared<SlotUploadJob>(name(), picture, placementOf(*slot));
  return true;
}

bool TextureCacheEntry::continueUpload(UploadBudget* budget) {
  // A failed layout or upload leaves the slot allocated but blank; the
  // entry still counts as loaded, so the failure is not retried every frame.
  const int uploaded = job_->isLoaded() ? textureAtlas().atlasUploadLevels(slot_, job_->pixels(), cursor_, budget) : -1;
  // Pieces remain: job_ and cursor_ stay for the next call.
  if (uploaded == 0) return false;
  if (uploaded < 0) {
    logPrintf(kLogWarning, "TextureCacheEntry::load: the upload of '%s' failed", detail::pathToUtf8(name()).c_str());
  }
  job_.reset();
  setState(kEntryLoaded);
  return true;
}

void TextureCache::update() {
  // Without this reset the spent time would stay at the limit and allowsMore() would keep
  // answering false.
  budget_.startFrame();
  CaselessAssetCache<TextureCacheEntry>::update();
}

bool TextureCache::stopThread() {
  // Stopped in a statement of its own, since && would skip the second stop when the first one
  // failed.
  const bool uploadsStopped = uploads_.stop();
  return CaselessAssetCache<TextureCacheEntry>::stopThread() && uploadsStopped;
}

bool TextureCache::removeByName(const std::u16string& name) {
  const std::u16string lowered = toLowerPath(name);
  // A key without a separator is compared whole, because find gives npos. The name is lowered but
  // the keys are not, so this relies on keys being stored in lower case.
  return eraseKeysWhere(
      [&lowered](const std::u16string& key) { return key.substr(0, key.find(kKeySeparator)) == lowered; });
}

TextureCache& textureCache() {
  // Never destroyed: entries free atlas slots, which must not happen during
  // static teardown.
  static auto* cache = [] {
    auto* made = new TextureCache();
    registerAssetCache(made);
    return made;
  }();
  return *cache;
}

std::u16string textureCacheKey(const std::u16string& name, int32_t width, int32_t height, bool mipmaps) {
  std::u16string key = name;
  if (width != 0 || height != 0) key += kKeySeparator + asciiDecimal(width) + u'x' + asciiDecimal(height);
  // The separator must be a string here: adding the two characters would add their codes, 1 + 77,
  // and append a single 'N'.
  if (mipmaps) key += std::u16string(1, kKeySeparator) + u'M';
  return key;
}

TextureCachePointer getOrCreateTexture(const std::u16string& name, int32_t width, int32_t height, bool mipmaps) {
  const std::u16string key = textureCacheKey(name, width, height, mipmaps);
  if (TextureCachePointer found = textureCache().find(key)) return found;
  // The entry gets the bare name, which it decodes from; only the cache sees the key.
  return textureCache().insert(key, std::make_shared<TextureCacheEntry>(name, width, height, mipmaps));
}

}  // namespace quarix
