#pragma once
// The image and texture entries the pictures drew recently, so that a
// picture drawn again needs no name look-ups in the two caches (a key built,
// a map searched, a lock taken) every frame. Entries are kept only while
// neither cache has dropped an entry since they were resolved.

#include <cstdint>

#include "images/image_cache.h"
#include "pictures/picture_records.h"
#include "renderers/atlas/texture_cache.h"

namespace quarix {

// How many times each cache has dropped entries.
struct CacheGenerations {
  uint64_t images = 0;
  uint64_t textures = 0;
  bool operator==(const CacheGenerations&) const = default;
};

struct ResolvedPicture {
  ImageCacheEntry* image = nullptr;      // null: not resolved
  TextureCacheEntry* texture = nullptr;  // valid until the next call on this thread
  CacheGenerations generations;          // when it was asked
};

// Both entries, loaded, for the object's file, size and mipmapping when a
// draw on this thread resolved them and neither cache has dropped an entry
// since; both are touched as a look-up touches them. Null entries otherwise.
ResolvedPicture findResolvedPicture(const ImageRecord& object);

// Keeps the loaded entries for the object's file, size and mipmapping,
// looked up after `before` was taken (from findResolvedPicture); nothing is
// kept when a cache dropped an entry since then.
void rememberResolvedPicture(const ImageRecord& object, const ImageCachePointer& image,
                             const TextureCachePointer& texture, CacheGenerations before);

}  // namespace quarix
