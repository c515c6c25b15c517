#include "renderers/atlas/texture_atlas.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "renderers/atlas/slot_pixels.h"
#include "renderers/atlas/upload_budget.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"
#include "support/log.h"
#include "support/process_info.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

constexpr int32_t kBorderGrowth = 2 * kAtlasBorder;

template <typename T>
void eraseValue(std::vector<T*>& list, const T* value) {
  auto position = std::find(list.begin(), list.end(), value);
  if (position != list.end()) list.erase(position);
}

bool isDedicated(int32_t flags) { return (flags & kSlotDedicated) != 0; }
bool isBordered(int32_t flags) { return (flags & kSlotBordered) != 0; }

// Mipmaps of a shared page average neighbouring pictures into each other's
// edges; a border keeps the first levels clean.
int32_t sharedPageFlags(int32_t flags) {
  if ((flags & kSlotMipmaps) != 0 && !isDedicated(flags)) flags |= kSlotBordered;
  return flags;
}

int64_t fitScore(const AtlasSlot& rect, int32_t width, int32_t height) {
  const int64_t spareWidth = rect.width - width;
  const int64_t spareHeight = rect.height - height;
  return (spareWidth + 1) * (spareHeight + 1) + spareWidth + spareHeight;
}

bool fitsRequest(const AtlasSlot& rect, int32_t format, int32_t flags, int32_t width, int32_t height) {
  return rect.format == format && (rect.flags & kSlotMipmaps) == (flags & kSlotMipmaps) && rect.width >= width &&
         rect.height >= height;
}

// Whether a and b share a whole edge; the union then goes into b.
bool mergeInto(const AtlasSlot& a, AtlasSlot& b) {
  if (a.x == b.x && a.width == b.width && (a.y + a.height == b.y || b.y + b.height == a.y)) {
    b.y = std::min(a.y, b.y);
    b.height += a.height;
    return true;
  }
  if (a.y == b.y && a.height == b.height && (a.x + a.width == b.x || b.x + b.width == a.x)) {
    b.x = std::min(a.x, b.x);
    b.width += a.width;
    return true;
  }
  return false;
}

// The picture of a bordered slot, centred in the scratch buffer with its
// edges repeated outward (zeros for one channel: masks fade out).
const void* borderedPixels(const AtlasSlot& slot, const void* pixels) {
  const int32_t channels = bytesPerPixelOf(slot.format);
  if (channels == 0 || slot.width <= kBorderGrowth || slot.height <= kBorderGrowth) return nullptr;
  auto* scratch = static_cast<uint8_t*>(scratchBuffer(static_cast<size_t>(slot.width) * channels * slot.height));
  if (scratch == nullptr) return nullptr;
  const bool done = copyWithBorder(slot.format, static_cast<const uint8_t*>(pixels), slot.width - kBorderGrowth,
                                   slot.height - kBorderGrowth, scratch, slot.width, slot.height, kAtlasBorder);
  return done ? scratch : nullptr;
}

// Rows of one level per call: small enough that a piece never takes much
// of a frame, large enough that the calls cost little.
constexpr int64_t kUploadPieceBytes = 256 * 1024;

}  // namespace

int32_t nextPowerOfTwo(int32_t n) {
  int32_t power = 1;
  while (power < n && power <= std::numeric_limits<int32_t>::max() / 2) power *= 2;
  return power;
}

void AtlasSlot::updateUVs() {
  if (page == nullptr || page->width <= 0 || page->height <= 0) return;
  const float pageWidth = static_cast<float>(page->width);
  const float pageHeight = static_cast<float>(page->height);
  float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
  if (!isDedicated(flags)) {
    const int32_t inset = isBordered(flags) ? kAtlasBorder : 0;
    u0 = static_cast<float>(x + inset) / pageWidth;
    v0 = static_cast<float>(y + inset) / pageHeight;
    u1 = static_cast<float>(x + width - inset) / pageWidth;
    v1 = static_cast<float>(y + height - inset) / pageHeight;
  }
  if ((flags & kSlotFlip) != 0) std::swap(v0, v1);
  corners[0] = {u0, v0};
  corners[1] = {u1, v0};
  corners[2] = {u0, v1};
  corners[3] = {u1, v1};
  if ((flags & kSlotMirror) != 0) {
    std::swap(corners[0], corners[1]);
    std::swap(corners[2], corners[3]);
  }
}

int AtlasSlot::fill() { return textureAtlas().atlasFillSlot(this); }

void AtlasSlot::release() { textureAtlas().atlasFree(this); }

TextureAtlas::~TextureAtlas() {
  while (!pages_.empty()) dropPage(pages_.back());
  for (AtlasSlot* slot : slots_) delete slot;
  for (AtlasSlot* rect : freeRects_) delete rect;
}

Renderer* TextureAtlas::renderer() const { return renderer_ != nullptr ? renderer_ : services().find<Renderer>(); }

AtlasSlot* TextureAtlas::newSlot(AtlasPage* page, int32_t format, int32_t flags, int32_t x, int32_t y, int32_t width,
                                 int32_t height, AtlasFillCallback callback, void* userData) {
  auto* slot = new AtlasSlot;
  slot->width = width;
  slot->height = height;
  slot->x = x;
  slot->y = y;
  slot->format = format;
  slot->flags = flags;
  slot->page = page;
  slot->fillCallback = callback;
  slot->userData = userData;
  slot->dirty = true;
  slot->updateUVs();
  return slot;
}

AtlasSlot* TextureAtlas::atlasAllocate(int32_t format, int32_t flags, int32_t width, int32_t height,
                                       AtlasFillCallback callback, void* userData) {
  if (isDedicated(flags)) return atlasAllocateDedicated(format, flags, width, height, callback, userData);
  if (width <= 0 || height <= 0) {
    logPrintf(kLogError, "TextureAtlas::atlasAllocate: unusable size %dx%d", width, height);
    return nullptr;
  }
  // A picture larger than a shared page is worth sharing gets a page of its
  // own: rounded up to a power of two with its border, a 2048-pixel picture
  // would take a 4096 x 4096 page for itself alone, four times the memory,
  // and every upload and mipmap pass would cover all of it.
  const int32_t growth = isBordered(sharedPageFlags(flags)) ? kBorderGrowth : 0;
  if (width + growth > kAtlasLargestSharedSide || height + growth > kAtlasLargestSharedSide) {
    return atlasAllocateDedicated(format, flags, width, height, callback, userData);
  }
  flags = sharedPageFlags(flags);
  if (isBordered(flags)) {
    width += kBorderGrowth;
    height += kBorderGrowth;
  }

  AtlasSlot* best = nullptr;
  int64_t bestScore = std::numeric_limits<int64_t>::max();
  for (AtlasSlot* rect : freeRects_) {
    if (!fitsRequest(*rect, format, flags, width, height)) continue;
    if (rect->width == width && rect->height == height) {
      best = rect;
      break;
    }
    const int64_t score = fitScore(*rect, width, height);
    if (score < bestScore) {
      bestScore = score;
      best = rect;
    }
  }
  if (best != nullptr) return atlasPlaceInFreeRect(best, format, flags, width, height, callback, userData);

  auto* page = new AtlasPage;
  page->width = std::max(nextPowerOfTwo(width), kAtlasMinimumPageSide);
  page->height = std::max(nextPowerOfTwo(height), kAtlasMinimumPageSide);
  page->format = format;
  page->flags = flags;
  AtlasSlot* whole = newSlot(page, format, flags, 0, 0, page->width, page->height, nullptr, nullptr);
  freeRects_.push_back(whole);
  pages_.push_back(page);
  return atlasPlaceInFreeRect(whole, format, flags, width, height, callback, userData);
}

AtlasSlot* TextureAtlas::atlasAllocateDedicated(int32_t format, int32_t flags, int32_t width, int32_t height,
                                                AtlasFillCallback callback, void* userData) {
  if (width <= 0 || height <= 0) {
    logPrintf(kLogError, "TextureAtlas::atlasAllocateDedicated: unusable size %dx%d", width, height);
    return nullptr;
  }
  // A page of its own is never sampled beyond the picture, and its corners
  // span the whole page: a border would only be shown, and an upload of the
  // caller's picture would not cover it.
  flags = (flags | kSlotDedicated) & ~kSlotBordered;
  auto* page = new AtlasPage;
  page->width = width;
  page->height = height;
  page->format = format;
  page->flags = flags;
  pages_.push_back(page);
  AtlasSlot* slot = newSlot(page, format, flags, 0, 0, width, height, callback, userData);
  slots_.push_back(slot);
  return slot;
}

AtlasSlot* TextureAtlas::atlasPlaceInFreeRect(AtlasSlot* rect, int32_t format, int32_t flags, int32_t width,
                                              int32_t height, AtlasFillCallback callback, void* userData) {
  const int32_t spareWidth = rect->width - width;
  const int32_t spareHeight = rect->height - height;
  if (spareWidth == 0 && spareHeight == 0) {
    eraseValue(freeRects_, rect);
    rect->flags = flags;
    rect->fillCallback = callback;
    rect->userData = userData;
    slots_.push_back(rect);
    rect->updateUVs();
    return rect;
  }
  AtlasSlot* slot = newSlot(rect->page, format, flags, rect->x, rect->y, width, height, callback, userData);
  slots_.push_back(slot);
  if (spareWidth == 0) {
    rect->y += height;
    rect->height -= height;
  } else if (spareHeight == 0) {
    rect->x += width;
    rect->width -= width;
  } else if (spareHeight < spareWidth) {
    // Cut along the shorter leftover: the long strip stays in one piece.
    freeRects_.push_back(newSlot(rect->page, format, flags, rect->x, rect->y + height, width, spareHeight, nullptr,
                                 nullptr));
    rect->x += width;
    rect->width = spareWidth;
  } else {
    freeRects_.push_back(newSlot(rect->page, format, flags, rect->x + width, rect->y, spareWidth, height, nullptr,
                                 nullptr));
    rect->y += height;
    rect->height = spareHeight;
  }
  return slot;
}

void TextureAtlas::atlasFree(AtlasSlot* slot) {
  if (slot == nullptr) return;
  auto position = std::find(slots_.begin(), slots_.end(), slot);
  if (position == slots_.end()) {
    logPrintf(kLogError, "TextureAtlas::atlasFree: the slot is not allocated");
    return;
  }
  slots_.erase(position);
  AtlasPage* page = slot->page;
  const bool pageInUse =
      std::any_of(slots_.begin(), slots_.end(), [page](const AtlasSlot* other) { return other->page == page; });
  if (pageInUse) {
    slot->fillCallback = nullptr;
    slot->userData = nullptr;
    freeRects_.push_back(slot);
    while (atlasMergeFreeRects()) {
    }
    return;
  }
  delete slot;
  dropPage(page);
}

void TextureAtlas::dropPage(AtlasPage* page) {
  if (page == nullptr) return;
  if (page->texture != nullptr) {
    if (Renderer* device = renderer()) device->textureDrop(page->texture);
    delete page->texture;
    page->texture = nullptr;
  }
  for (auto rect = freeRects_.begin(); rect != freeRects_.end();) {
    if ((*rect)->page == page) {
      delete *rect;
      rect = freeRects_.erase(rect);
    } else {
      ++rect;
    }
  }
  eraseValue(pages_, page);
  delete page;
}

bool TextureAtlas::atlasMergeFreeRects() {
  for (size_t first = 0; first < freeRects_.size(); ++first) {
    AtlasSlot* a = freeRects_[first];
    for (size_t second = first + 1; second < freeRects_.size(); ++second) {
      AtlasSlot* b = freeRects_[second];
      if (b->page != a->page || !mergeInto(*a, *b)) continue;
      freeRects_.erase(freeRects_.begin() + static_cast<std::ptrdiff_t>(first));
      delete a;
      return true;
    }
  }
  return false;
}

bool TextureAtlas::ensurePageTexture(AtlasPage* page) {
  if (page == nullptr) return false;
  if (page->texture != nullptr) return true;
  Renderer* device = renderer();
  if (device == nullptr) return false;
  page->texture = device->textureCreate(page->format, page->flags, page->width, page->height);
  return page->texture != nullptr;
}

int TextureAtlas::atlasUpload(AtlasSlot* slot, const void* pixels) {
  if (slot == nullptr || !ensurePageTexture(slot->page)) return -1;
  if (pixels == nullptr) return -1;
  Renderer* device = renderer();
  if (!isBordered(slot->flags) || isDedicated(slot->flags)) {
    return device->textureUpdateRect(slot->page->texture, slot->x, slot->y, slot->width, slot->height, pixels) == 0
               ? 0
               : -1;
  }
  const void* framed = borderedPixels(*slot, pixels);
  if (framed == nullptr) return -1;
  return device->textureUpdateRect(slot->page->texture, slot->x, slot->y, slot->width, slot->height, framed) == 0
             ? 0
             : -1;
}

int TextureAtlas::atlasUploadLevels(AtlasSlot* slot, const SlotPixels& pixels, SlotUploadCursor& cursor,
                                    UploadBudget* budget) {
  if (slot == nullptr || slot->page == nullptr) return -1;
  AtlasPage* page = slot->page;
  if (page->texture == nullptr) {
    // Making the page's storage is one piece that cannot be split (the
    // driver clears it all at once): it takes a frame's share of its own.
    if (budget != nullptr && !budget->untouched()) return 0;
    const double start = budget != nullptr ? budget->now() : 0.0;
    if (!ensurePageTexture(page)) return -1;
    if (budget != nullptr) {
      budget->spendSince(start);
      if (!budget->allowsMore()) return 0;
    }
  }
  Renderer* device = renderer();
  if (device == nullptr || pixels.levels().empty()) return -1;
  const std::vector<SlotLevel>& levels = pixels.levels();
  while (cursor.level < levels.size()) {
    const SlotLevel& level = levels[cursor.level];
    // A page whose texture keeps no mipmaps takes level 0 only.
    if (level.level > 0 && !page->texture->hasMipmaps) break;
    if (budget != nullptr && !budget->allowsMore()) return 0;
    const int64_t rowBytes = static_cast<int64_t>(level.width) * pixels.bytesPerPixel();
    int32_t rows = level.height - cursor.row;
    if (budget != nullptr) {
      rows = static_cast<int32_t>(std::min<int64_t>(rows, std::max<int64_t>(1, kUploadPieceBytes / rowBytes)));
    }
    const double start = budget != nullptr ? budget->now() : 0.0;
    const uint8_t* first = level.pixels + rowBytes * cursor.row;
    if (device->textureUpdateLevel(page->texture, level.level, level.x, level.y + cursor.row, level.width, rows,
                                   first) != 0) {
      return -1;
    }
    if (budget != nullptr) budget->spendSince(start);
    cursor.row += rows;
    if (cursor.row >= level.height) {
      ++cursor.level;
      cursor.row = 0;
    }
  }
  cursor.level = levels.size();
  return 1;
}

int TextureAtlas::atlasFillSlot(AtlasSlot* slot) {
  if (slot == nullptr || !ensurePageTexture(slot->page)) return -1;
  if (slot->fillCallback == nullptr || !slot->dirty) return 0;
  const void* pixels = slot->fillCallback(slot->userData);
  if (pixels == nullptr) return -1;
  slot->dirty = false;
  return atlasUpload(slot, pixels);
}

TextureAtlas& textureAtlas() {
  // Never destroyed: the renderer and its context may be gone at exit.
  static auto* atlas = new TextureAtlas();
  return *atlas;
}

}  // namespace quarix
