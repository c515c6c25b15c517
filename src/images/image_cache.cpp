/*
 * Hands out shared cache entries keyed by file name and requested size, and fills each with a
 * decoded picture on demand. getOrCreateImageEntry only finds or inserts an entry; load then tries
 * a thumbnail or the file cache and decoder, and records the outcome in the entry's state. States
 * above kEntryLoaded are failures, and they stick.
 */
#include "images/image_cache.h"

#include <string>

#include "assets/file_cache.h"
#include "images/image_files.h"
#include "images/thumbnails.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/url.h"

namespace quarix {
namespace {

bool isThumbnailSide(int32_t side) { return side >= 1 && side <= kMaxThumbnailRequestSide; }

// Digits and the minus sign are ASCII, so widening each char gives valid UTF-16.
std::u16string asciiDecimal(int32_t value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

ImageCacheEntry::ImageCacheEntry(std::u16string name, int32_t requestedWidth, int32_t requestedHeight)
    : Entry(std::move(name)), requestedWidth_(requestedWidth), requestedHeight_(requestedHeight) {
  // The parameter was moved from above, so the text is read back through this->name().
  logPrintf(21, "%s('%s')", "ImageCacheEntry::ImageCacheEntry", detail::pathToUtf8(this->name()).c_str());
}

ImageCacheEntry::~ImageCacheEntry() {
  logPrintf(21, "%s('%s')", "ImageCacheEntry::~ImageCacheEntry", detail::pathToUtf8(name()).c_str());
}

// The lock spans the whole load: a second thread waits, then finds the finished state instead of
// decoding again. loadHeld has many returns, so locking stays out here.
bool ImageCacheEntry::load() {
  loadLock_.enter();
  const bool loaded = loadHeld();
  loadLock_.leave();
  return loaded;
}

bool ImageCacheEntry::loadHeld() {
  logPrintf(21, "ImageCacheEntry::load");
  if (isLoaded()) return true;
  if (state() > kEntryLoaded) return false;

  std::unique_ptr<Image> image;
  // A side of 0 fails this test, so unlimited requests skip the thumbnail. A null thumbnail falls
  // through to the next attempt.
  if (isThumbnailSide(requestedWidth_) && isThumbnailSide(requestedHeight_)) {
    image.reset(loadShellThumbnail(name(), requestedWidth_, requestedHeight_));
  }
  if (!image) {
    const std::string utf8Name = detail::pathToUtf8(name());
    if (isUrl(name()) || isImageFileName(utf8Name.c_str())) {
      FileCachePointer file = getOrCreateFileEntry(name());
      if (!file->load()) {
        // The file cache's reason (missing, empty name, short read) is ours.
        const int32_t reason = file->state();
        // The fallback keeps a failed read from leaving a state that does not count as a failure.
        setState(reason > kEntryLoaded ? reason : kEntryCannotOpen);
        return false;
      }
      image.reset(decodeImage(utf8Name.c_str(), file->data(), file->size(), requestedWidth_, requestedHeight_));
    } else {
      // Names that are neither URLs nor image files rely on the thumbnail loader, whatever the
      // requested size.
      image.reset(loadShellThumbnail(name(), requestedWidth_, requestedHeight_));
    }
  }
  if (!image) {
    setState(kEntryDecodeFailed);
    return false;
  }
  // Stored before the state changes, because readers take isLoaded() as leave to use image().
  image_ = std::move(image);
  setState(kEntryLoaded);
  return true;
}

bool ImageCache::removeByName(const std::u16string& name) {
  const std::u16string lowered = toLowerPath(name);
  return eraseKeysWhere([&lowered](const std::u16string& key) {
    // A key without a separator makes find return npos, so substr keeps it whole. Removing "a.png"
    // thus drops both the plain key and its 64x64 one, but not "a.png.bak".
    return key.substr(0, key.find(kImageKeySizeSeparator)) == lowered;
  });
}

ImageCache& imageCache() {
  // Never destroyed: loader threads and late users may outlive static teardown.
  static auto* cache = [] {
    auto* made = new ImageCache();
    registerAssetCache(made);
    return made;
  }();
  return *cache;
}

// One zero side still gets a suffix: 64 and 0 append the separator and "64x0".
std::u16string imageCacheKey(const std::u16string& name, int32_t width, int32_t height) {
  if (width == 0 && height == 0) return name;
  return name + kImageKeySizeSeparator + asciiDecimal(width) + u'x' + asciiDecimal(height);
}

ImageCachePointer getOrCreateImageEntry(const std::u16string& name, int32_t width, int32_t height) {
  const std::u16string key = imageCacheKey(name, width, height);
  if (ImageCachePointer found = imageCache().find(key)) return found;
  // The entry gets the bare name, not the key, since load opens files by it.
  return imageCache().insert(key, std::make_shared<ImageCacheEntry>(name, width, height));
}

}  // namespace quarix
