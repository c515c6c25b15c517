#pragma once
// The texture atlas: small pictures share power-of-two page textures as
// rectangles (slots) instead of taking a device texture each. Free space is
// kept as rectangles, filled best-fit with guillotine splits and merged back
// when slots are freed. Window thread only: no lock.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarix {

class Renderer;
class SlotPixels;
class Texture;
class TextureAtlas;
class UploadBudget;

// Slot flags. Bits 0 and 1 are texture flags too and reach the page texture.
inline constexpr int32_t kSlotMipmaps = 1;
inline constexpr int32_t kSlotRenderTarget = 2;
// The slot is 2 * kAtlasBorder wider and taller than its picture, whose edge
// pixels are repeated outward so that filtering never samples a neighbour.
inline constexpr int32_t kSlotBordered = 4;
inline constexpr int32_t kSlotFlip = 8;
inline constexpr int32_t kSlotMirror = 0x10;
// A page of its own of exactly the slot's size.
inline constexpr int32_t kSlotDedicated = 0x20;

inline constexpr int32_t kAtlasBorder = 8;
inline constexpr int32_t kAtlasMinimumPageSide = 512;
// The largest slot, border included, that shares a page; larger ones get a
// page of their own.
inline constexpr int32_t kAtlasLargestSharedSide = 1024;

struct AtlasPage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t format = 0;
  int32_t flags = 0;
  Texture* texture = nullptr;  // made at the first upload or fill
};

// Produces the slot's pixels (the picture without its border), or null.
using AtlasFillCallback = const void* (*)(void* userData);

struct AtlasCorner {
  float u = 0.0f;
  float v = 0.0f;
};

// An allocated slot, or (on the free list) a rectangle nobody uses.
struct AtlasSlot {
  int32_t width = 0;  // border included
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t format = 0;
  int32_t flags = 0;
  AtlasPage* page = nullptr;
  // 0 (u0, v0), 1 (u1, v0), 2 (u0, v1), 3 (u1, v1), before flip and mirror.
  AtlasCorner corners[4];
  AtlasFillCallback fillCallback = nullptr;
  void* userData = nullptr;
  bool dirty = true;

  void updateUVs();
  // atlasFillSlot and atlasFree on the context's atlas.
  int fill();
  void release();
};

// How far the upload of a slot's levels has got.
struct SlotUploadCursor {
  size_t level = 0;  // index into SlotPixels::levels()
  int32_t row = 0;
};

class TextureAtlas {
public:
  // Without a renderer the installed one is used at each upload.
  explicit TextureAtlas(Renderer* renderer = nullptr) : renderer_(renderer) {}
  // Drops every page texture and deletes every record.
  ~TextureAtlas();
  TextureAtlas(const TextureAtlas&) = delete;
  TextureAtlas& operator=(const TextureAtlas&) = delete;

  AtlasSlot* atlasAllocate(int32_t format, int32_t flags, int32_t width, int32_t height,
                           AtlasFillCallback callback = nullptr, void* userData = nullptr);
  AtlasSlot* atlasAllocateDedicated(int32_t format, int32_t flags, int32_t width, int32_t height,
                                    AtlasFillCallback callback = nullptr, void* userData = nullptr);
  // The slot is reused as free space or deleted; a page left empty goes.
  void atlasFree(AtlasSlot* slot);
  // Pixels are the picture without border, rows in the caller's order.
  // 0, or -1 (no texture, null pixels, a bordered slot of another format).
  int atlasUpload(AtlasSlot* slot, const void* pixels);
  // Uploads the slot's pixels level by level as the page keeps them, making
  // no mipmaps: everything at once without a budget, else in pieces of
  // rows while the budget allows (the page's texture, when it is still to
  // be made, is a piece of its own and the first of its frame). 1 when
  // every level is on the page, 0 when pieces remain (call again with the
  // same cursor), -1 on failure.
  int atlasUploadLevels(AtlasSlot* slot, const SlotPixels& pixels, SlotUploadCursor& cursor,
                        UploadBudget* budget = nullptr);
  // 0 when nothing had to be done or the upload worked; -1 when the fill
  // callback produced nothing (the slot stays dirty) or the page has no texture.
  int atlasFillSlot(AtlasSlot* slot);

  const std::vector<AtlasSlot*>& slots() const { return slots_; }
  const std::vector<AtlasSlot*>& freeRects() const { return freeRects_; }
  const std::vector<AtlasPage*>& pages() const { return pages_; }

private:
  AtlasSlot* atlasPlaceInFreeRect(AtlasSlot* rect, int32_t format, int32_t flags, int32_t width, int32_t height,
                                  AtlasFillCallback callback, void* userData);
  bool atlasMergeFreeRects();
  AtlasSlot* newSlot(AtlasPage* page, int32_t format, int32_t flags, int32_t x, int32_t y, int32_t width,
                     int32_t height, AtlasFillCallback callback, void* userData);
  bool ensurePageTexture(AtlasPage* page);
  void dropPage(AtlasPage* page);
  Renderer* renderer() const;

  Renderer* renderer_;
  std::vector<AtlasSlot*> slots_;
  std::vector<AtlasSlot*> freeRects_;
  std::vector<AtlasPage*> pages_;
};

// The process's atlas, used by everything that draws pixels it owns.
TextureAtlas& textureAtlas();

// The smallest power of two not below n (1 for n up to 1).
int32_t nextPowerOfTwo(int32_t n);

}  // namespace quarix
