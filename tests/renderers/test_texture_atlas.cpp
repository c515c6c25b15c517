// The atlas allocator (best fit, guillotine splits, merging, page lifetime)
// and its uploads with borders, against a renderer that keeps the pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "renderers/atlas/slot_pixels.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/atlas/upload_budget.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"

namespace quarix {
namespace {

// What the budgets of the tests read: the renderer moves it on as if each
// call took time.
double fakeNow = 0.0;
double fakeClock() { return fakeNow; }

// Keeps every page texture's pixels as uploaded (level 0), rows in upload order.
class PixelKeepingRenderer : public Renderer {
public:
  Texture* textureCreate(int32_t format, int32_t flags, int32_t width, int32_t height) override {
    fakeNow += 5.0;
    ++created;
    auto* texture = new Texture(format, flags, width, height);
    pixels[texture].assign(static_cast<size_t>(texture->byteSize), 0xEE);
    return texture;
  }
  int textureDrop(Texture* texture) override {
    ++dropped;
    pixels.erase(texture);
    return 0;
  }
  int textureUpdateRect(Texture* texture, int32_t x, int32_t y, int32_t w, int32_t h, const void* data) override {
    auto& page = pixels.at(texture);
    const auto* source = static_cast<const uint8_t*>(data);
    const int32_t bpp = texture->bytesPerPixel;
    for (int32_t row = 0; row < h; ++row) {
      for (int32_t byte = 0; byte < w * bpp; ++byte) {
        page[static_cast<size_t>(((y + row) * texture->width + x) * bpp + byte)] = source[row * w * bpp + byte];
      }
    }
    return 0;
  }
  int textureUpdateLevel(Texture* texture, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h,
                         const void* data) override {
    fakeNow += 1.0;
    ++levelUploads;
    return level == 0 ? textureUpdateRect(texture, x, y, w, h, data) : 0;
  }
  uint8_t at(const Texture* texture, int32_t x, int32_t y, int32_t channel = 0) const {
    return pixels.at(const_cast<Texture*>(texture))[static_cast<size_t>(
        (y * texture->width + x) * texture->bytesPerPixel + channel)];
  }

  int created = 0;
  int dropped = 0;
  int levelUploads = 0;
  std::map<Texture*, std::vector<uint8_t>> pixels;
};

struct Rect {
  int32_t x, y, width, height;
  bool operator==(const Rect&) const = default;
};

Rect rectOf(const AtlasSlot* slot) { return {slot->x, slot->y, slot->width, slot->height}; }

std::vector<Rect> freeRectsOf(const TextureAtlas& atlas) {
  std::vector<Rect> rects;
  for (const AtlasSlot* rect : atlas.freeRects()) rects.push_back(rectOf(rect));
  return rects;
}

TEST(AtlasPages, AreThePowerOfTwoAtLeast512AboveTheRequestUnlessTooLargeToShare) {
  struct Case {
    int32_t flags, width, height;
    int32_t pageWidth, pageHeight, slotWidth, slotHeight;
  };
  const Case cases[] = {
      {0, 600, 40, 1024, 512, 600, 40},
      {kSlotBordered, 100, 100, 512, 512, 116, 116},
      {kSlotBordered, 500, 10, 1024, 512, 516, 26},
      {0, 512, 512, 512, 512, 512, 512},
      {kSlotDedicated, 100, 60, 100, 60, 100, 60},
      // A page of its own needs no border, and one would not be uploaded.
      {kSlotDedicated | kSlotBordered, 100, 60, 100, 60, 100, 60},
      // Mipmaps on a shared page blend neighbours into each other: a border.
      {kSlotMipmaps, 30, 20, 512, 512, 46, 36},
      // Up to 1024 with the border a page is shared; beyond, a picture gets
      // a page of exactly its size rather than a power of two of its own.
      {0, 1024, 1024, 1024, 1024, 1024, 1024},
      {kSlotBordered, 1008, 20, 1024, 512, 1024, 36},
      {kSlotBordered, 1009, 20, 1009, 20, 1009, 20},
      {kSlotMipmaps, 2048, 2048, 2048, 2048, 2048, 2048},
      {0, 1025, 10, 1025, 10, 1025, 10},
  };
  for (const Case& c : cases) {
    TextureAtlas atlas;
    AtlasSlot* slot = atlas.atlasAllocate(kImageRgba, c.flags, c.width, c.height);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->page->width, c.pageWidth) << c.width << "x" << c.height;
    EXPECT_EQ(slot->page->height, c.pageHeight) << c.width << "x" << c.height;
    EXPECT_EQ(slot->width, c.slotWidth);
    EXPECT_EQ(slot->height, c.slotHeight);
    EXPECT_EQ(slot->page->texture, nullptr) << "made at the first upload";
  }
}

TEST(AtlasPages, RefuseEmptySizes) {
  TextureAtlas atlas;
  EXPECT_EQ(atlas.atlasAllocate(kImageRgba, 0, 0, 10), nullptr);
  EXPECT_EQ(atlas.atlasAllocateDedicated(kImageRgba, 0, 10, -1), nullptr);
  EXPECT_TRUE(atlas.pages().empty());
}

TEST(AtlasSlotCorners, FollowBorderFlipAndMirror) {
  TextureAtlas atlas;
  AtlasSlot* bordered = atlas.atlasAllocate(kImageRgba, kSlotBordered, 100, 100);
  EXPECT_FLOAT_EQ(bordered->corners[0].u, 8.0f / 512);
  EXPECT_FLOAT_EQ(bordered->corners[0].v, 8.0f / 512);
  EXPECT_FLOAT_EQ(bordered->corners[3].u, 108.0f / 512);
  EXPECT_FLOAT_EQ(bordered->corners[3].v, 108.0f / 512);

  AtlasSlot* flipped = atlas.atlasAllocate(kImageRgb, kSlotFlip | kSlotMirror, 64, 32);
  const float u0 = 0.0f, u1 = 64.0f / 512, v0 = 0.0f, v1 = 32.0f / 512;
  // Flip exchanges v; mirror then swaps corners 0 and 1, 2 and 3.
  EXPECT_FLOAT_EQ(flipped->corners[0].u, u1);
  EXPECT_FLOAT_EQ(flipped->corners[0].v, v1);
  EXPECT_FLOAT_EQ(flipped->corners[1].u, u0);
  EXPECT_FLOAT_EQ(flipped->corners[1].v, v1);
  EXPECT_FLOAT_EQ(flipped->corners[2].u, u1);
  EXPECT_FLOAT_EQ(flipped->corners[2].v, v0);
  EXPECT_FLOAT_EQ(flipped->corners[3].u, u0);
  EXPECT_FLOAT_EQ(flipped->corners[3].v, v0);

  AtlasSlot* dedicated = atlas.atlasAllocateDedicated(kImageRgba, 0, 10, 10);
  EXPECT_FLOAT_EQ(dedicated->corners[3].u, 1.0f);
  EXPECT_FLOAT_EQ(dedicated->corners[3].v, 1.0f);
}

TEST(AtlasSplits, CutAlongTheShorterLeftover) {
  struct Case {
    Rect request;
    std::vector<Rect> freeAfter;  // the new rectangle last
  };
  // Requests into a fresh 512 x 512 page.
  const Case cases[] = {
      // 12 spare below < 412 to the right: below is cut off narrow.
      {{0, 0, 100, 500}, {{100, 0, 412, 512}, {0, 500, 100, 12}}},
      // 462 below >= 412 right: the right part is cut off, the strip below kept.
      {{0, 0, 100, 50}, {{0, 50, 512, 462}, {100, 0, 412, 50}}},
      {{0, 0, 512, 100}, {{0, 100, 512, 412}}},
      {{0, 0, 200, 512}, {{200, 0, 312, 512}}},
      {{0, 0, 512, 512}, {}},
  };
  for (const Case& c : cases) {
    TextureAtlas atlas;
    AtlasSlot* slot = atlas.atlasAllocate(kImageRgba, 0, c.request.width, c.request.height);
    EXPECT_EQ(rectOf(slot), c.request);
    EXPECT_EQ(freeRectsOf(atlas), c.freeAfter) << c.request.width << "x" << c.request.height;
  }
}

TEST(AtlasSplits, PlaceAWideRequestInAFlatRectangle) {
  TextureAtlas atlas;
  // Leaves a 512 x 60 strip at the bottom (and nothing else).
  atlas.atlasAllocate(kImageRgba, 0, 512, 452);
  ASSERT_EQ(freeRectsOf(atlas), (std::vector<Rect>{{0, 452, 512, 60}}));
  AtlasSlot* slot = atlas.atlasAllocate(kImageRgba, 0, 100, 50);
  EXPECT_EQ(rectOf(slot), (Rect{0, 452, 100, 50}));
  // 10 below < 412 to the right: a 100 x 10 piece below, the full-height
  // strip to the right kept.
  EXPECT_EQ(freeRectsOf(atlas), (std::vector<Rect>{{100, 452, 412, 60}, {0, 502, 100, 10}}));
}

TEST(AtlasBestFit, TakesTheExactFitOrTheLowestScore) {
  TextureAtlas atlas;
  AtlasSlot* column = atlas.atlasAllocate(kImageRgba, 0, 100, 500);
  AtlasSlot* keep = atlas.atlasAllocate(kImageRgba, 0, 50, 50);  // into the 412 x 512 strip
  ASSERT_EQ(rectOf(keep), (Rect{100, 0, 50, 50}));
  // A 100 x 12 rectangle exists below the column: an exact fit wins at once
  // even though other rectangles come first.
  AtlasSlot* exact = atlas.atlasAllocate(kImageRgba, 0, 100, 12);
  EXPECT_EQ(rectOf(exact), (Rect{0, 500, 100, 12}));
  // The freed column (100 x 500) scores better for 90 x 400 than the big
  // strip: (11 * 101 + 10 + 100) against far more.
  atlas.atlasFree(column);
  AtlasSlot* snug = atlas.atlasAllocate(kImageRgba, 0, 90, 400);
  EXPECT_EQ(rectOf(snug), (Rect{0, 0, 90, 400}));
}

TEST(AtlasBestFit, KeepsMipmappedAndPlainSpaceApart) {
  TextureAtlas atlas;
  AtlasSlot* plain = atlas.atlasAllocate(kImageRgba, 0, 64, 64);
  AtlasSlot* mipmapped = atlas.atlasAllocateDedicated(kImageRgba, kSlotMipmaps, 8, 8);
  (void)mipmapped;
  AtlasSlot* shared = atlas.atlasAllocate(kImageRgba, kSlotMipmaps | kSlotBordered, 64, 64);
  EXPECT_NE(shared->page, plain->page) << "free space of plain slots is not used for mipmaps";
  AtlasSlot* second = atlas.atlasAllocate(kImageRgba, 0, 32, 32);
  EXPECT_EQ(second->page, plain->page) << "nor the other way round";
  AtlasSlot* otherFormat = atlas.atlasAllocate(kImageRgb, 0, 32, 32);
  EXPECT_NE(otherFormat->page, plain->page) << "formats keep to their pages";
  EXPECT_EQ(atlas.pages().size(), 4u);
}

TEST(AtlasFree, MergesNeighboursAndDropsEmptyPages) {
  PixelKeepingRenderer renderer;
  TextureAtlas atlas(&renderer);
  AtlasSlot* a = atlas.atlasAllocate(kImageRgba, 0, 512, 100);
  AtlasSlot* b = atlas.atlasAllocate(kImageRgba, 0, 512, 100);
  AtlasSlot* c = atlas.atlasAllocate(kImageRgba, 0, 512, 100);
  const std::vector<uint8_t> pixels(512 * 100 * 4, 7);
  ASSERT_EQ(atlas.atlasUpload(a, pixels.data()), 0);
  ASSERT_EQ(atlas.pages().size(), 1u);
  EXPECT_EQ(renderer.created, 1);

  atlas.atlasFree(a);
  atlas.atlasFree(b);
  // a (0,0) and b (0,100) merge; the rest of the page (0,300) is not yet
  // their neighbour, c sits between.
  EXPECT_EQ(freeRectsOf(atlas), (std::vector<Rect>{{0, 300, 512, 212}, {0, 0, 512, 200}}));
  // The freed space is reused.
  AtlasSlot* again = atlas.atlasAllocate(kImageRgba, 0, 512, 200);
  EXPECT_EQ(rectOf(again), (Rect{0, 0, 512, 200}));
  atlas.atlasFree(again);

  atlas.atlasFree(c);
  EXPECT_TRUE(atlas.pages().empty());
  EXPECT_TRUE(atlas.freeRects().empty());
  EXPECT_TRUE(atlas.slots().empty());
  EXPECT_EQ(renderer.dropped, 1) << "the page texture goes with the last slot";
}

TEST(AtlasFree, IgnoresASlotItDoesNotHold) {
  TextureAtlas atlas;
  AtlasSlot* slot = atlas.atlasAllocate(kImageRgba, 0, 10, 10);
  AtlasSlot* other = atlas.atlasAllocate(kImageRgba, 0, 10, 10);
  atlas.atlasFree(slot);
  atlas.atlasFree(slot);  // now a free rectangle, not a slot: left alone
  EXPECT_EQ(atlas.slots().size(), 1u);
  atlas.atlasFree(other);
  EXPECT_TRUE(atlas.pages().empty());
}

TEST(AtlasUpload, RepeatsEdgesIntoTheBorder) {
  PixelKeepingRenderer renderer;
  TextureAtlas atlas(&renderer);
  // A 2 x 2 RGB picture, rows bottom-up: red green / blue white.
  const uint8_t picture[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  AtlasSlot* slot = atlas.atlasAllocate(kImageRgb, kSlotBordered, 2, 2);
  ASSERT_EQ(atlas.atlasUpload(slot, picture), 0);
  const Texture* page = slot->page->texture;
  ASSERT_NE(page, nullptr);
  struct Probe {
    int32_t x, y;
    uint8_t r, g, b;
  };
  const Probe probes[] = {
      {8, 8, 255, 0, 0},     {9, 8, 0, 255, 0},     {8, 9, 0, 0, 255},     {9, 9, 255, 255, 255},
      {0, 0, 255, 0, 0},     {17, 0, 0, 255, 0},    {0, 17, 0, 0, 255},    {17, 17, 255, 255, 255},
      {8, 0, 255, 0, 0},     {0, 9, 0, 0, 255},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(renderer.at(page, p.x, p.y, 0), p.r) << p.x << "," << p.y;
    EXPECT_EQ(renderer.at(page, p.x, p.y, 1), p.g) << p.x << "," << p.y;
    EXPECT_EQ(renderer.at(page, p.x, p.y, 2), p.b) << p.x << "," << p.y;
  }
  EXPECT_EQ(renderer.at(page, 18, 0), 0xEE) << "nothing outside the slot is written";
}

TEST(AtlasUpload, GivesOneChannelSlotsABorderOfZeros) {
  PixelKeepingRenderer renderer;
  TextureAtlas atlas(&renderer);
  const uint8_t picture[] = {200, 200, 200, 200};
  AtlasSlot* slot = atlas.atlasAllocate(kImageOneChannel, kSlotBordered, 2, 2);
  ASSERT_EQ(atlas.atlasUpload(slot, picture), 0);
  EXPECT_EQ(renderer.at(slot->page->texture, 8, 8), 200);
  EXPECT_EQ(renderer.at(slot->page->texture, 7, 8), 0);
  EXPECT_EQ(renderer.at(slot->page->texture, 0, 0), 0);
}

TEST(AtlasUpload, FailsWithoutPixelsOrTexture) {
  PixelKeepingRenderer renderer;
  TextureAtlas atlas(&renderer);
  AtlasSlot* slot = atlas.atlasAllocate(kImageRgba, 0, 4, 4);
  EXPECT_EQ(atlas.atlasUpload(slot, nullptr), -1);
  EXPECT_NE(slot->page->texture, nullptr) << "the page texture is made first";
  EXPECT_EQ(atlas.atlasUpload(nullptr, nullptr), -1);

  Renderer withoutTextures;
  TextureAtlas bare(&withoutTextures);
  const uint8_t pixel[4 * 16] = {};
  EXPECT_EQ(bare.atlasUpload(bare.atlasAllocate(kImageRgba, 0, 4, 4), pixel), -1);
}

TEST(AtlasUploadLevels, PiecesOverFramesFillThePageAsOneUploadDoes) {
  // 200 x 900 RGB, every byte different from its neighbours.
  std::vector<uint8_t> picture(200 * 900 * 3);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 600);
  PixelKeepingRenderer whole;
  TextureAtlas once(&whole);
  AtlasSlot* reference = once.atlasAllocate(kImageRgb, kSlotBordered, 200, 900);
  ASSERT_EQ(once.atlasUpload(reference, picture.data()), 0);

  PixelKeepingRenderer pieces;
  TextureAtlas paced(&pieces);
  AtlasSlot* slot = paced.atlasAllocate(kImageRgb, kSlotBordered, 200, 900);
  SlotPixels pixels;
  ASSERT_TRUE(pixels.build(placementOf(*slot), picture.data()));
  SlotUploadCursor cursor;
  UploadBudget budget(2.0, fakeClock);
  std::vector<int> perFrame;
  int result = 0;
  for (int frame = 0; frame < 100 && result == 0; ++frame) {
    budget.startFrame();
    const int before = pieces.levelUploads;
    result = paced.atlasUploadLevels(slot, pixels, cursor, &budget);
    perFrame.push_back(pieces.levelUploads - before);
  }
  ASSERT_EQ(result, 1);
  // 216 x 916 with its border, 404 rows a piece: three pieces, two a frame,
  // after a frame that only made the page.
  EXPECT_EQ(perFrame, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(pieces.pixels.at(slot->page->texture), whole.pixels.at(reference->page->texture));

  SlotUploadCursor again;
  EXPECT_EQ(paced.atlasUploadLevels(slot, pixels, again), 1) << "without a budget, all at once";
  SlotUploadCursor empty;
  EXPECT_EQ(paced.atlasUploadLevels(slot, SlotPixels{}, empty), -1) << "nothing to upload";
}

struct FillCounter {
  int calls = 0;
  bool produce = true;
  uint8_t pixels[4 * 4 * 4] = {};
};

const void* fillFrom(void* userData) {
  auto* counter = static_cast<FillCounter*>(userData);
  ++counter->calls;
  return counter->produce ? counter->pixels : nullptr;
}

TEST(AtlasFill, CallsTheCallbackOnlyWhileDirty) {
  PixelKeepingRenderer renderer;
  TextureAtlas atlas(&renderer);
  FillCounter counter;
  counter.produce = false;
  AtlasSlot* slot = atlas.atlasAllocate(kImageRgba, 0, 4, 4, &fillFrom, &counter);
  EXPECT_EQ(atlas.atlasFillSlot(slot), -1);
  EXPECT_TRUE(slot->dirty) << "nothing produced: tried again next time";
  counter.produce = true;
  EXPECT_EQ(atlas.atlasFillSlot(slot), 0);
  EXPECT_FALSE(slot->dirty);
  EXPECT_EQ(atlas.atlasFillSlot(slot), 0);
  EXPECT_EQ(counter.calls, 2);
  slot->dirty = true;
  EXPECT_EQ(atlas.atlasFillSlot(slot), 0);
  EXPECT_EQ(counter.calls, 3);

  AtlasSlot* plain = atlas.atlasAllocate(kImageRgba, 0, 4, 4);
  EXPECT_EQ(atlas.atlasFillSlot(plain), 0) << "no callback: nothing to do";
}

TEST(NextPowerOfTwo, RoundsUp) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {100, 128}, {512, 512}, {513, 1024}};
  for (auto [n, expected] : cases) EXPECT_EQ(nextPowerOfTwo(n), expected) << n;
}

}  // namespace
}  // namespace quarix
