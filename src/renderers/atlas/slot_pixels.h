#pragma once
// The pixels of one atlas slot as its page texture takes them, level by
// level: the picture with the slot's border, and for a mipmapped slot every
// smaller level's rectangle of the page. Built from a copy of the slot's
// place, so any thread may build them while the window thread goes on.

#include <cstdint>
#include <vector>

namespace quarix {

struct AtlasSlot;

// Where a slot lies on its page.
struct SlotPlacement {
  int32_t format = 0;
  int32_t flags = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;  // border included
  int32_t height = 0;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
};

SlotPlacement placementOf(const AtlasSlot& slot);

// One rectangle of one level of the page, rows packed.
struct SlotLevel {
  int32_t level = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* pixels = nullptr;
};

class SlotPixels {
public:
  // `picture` is the slot's picture without its border, in the slot's
  // format; a slot without a border points at it instead of copying it, so
  // it must outlive the levels. False for a format outside 1 to 4 or a slot
  // too small for its border.
  bool build(const SlotPlacement& place, const uint8_t* picture);

  // Level 0 first, then the smaller levels in order.
  const std::vector<SlotLevel>& levels() const { return levels_; }
  int32_t bytesPerPixel() const { return bytesPerPixel_; }

private:
  std::vector<SlotLevel> levels_;
  std::vector<std::vector<uint8_t>> storage_;
  int32_t bytesPerPixel_ = 0;
};

// The picture (innerWidth × innerHeight) copied into `out` (rows of
// `outWidth` pixels, `outHeight` rows) with a border of `border` pixels:
// edges repeated outward, or zeros for one channel. False for a format
// outside 1 to 4 or a picture that does not fit.
bool copyWithBorder(int32_t format, const uint8_t* picture, int32_t innerWidth, int32_t innerHeight, uint8_t* out,
                    int32_t outWidth, int32_t outHeight, int32_t border);

// Level `level` of a side of `side` pixels: halved each level, never below 1.
int32_t levelSide(int32_t side, int32_t level);

}  // namespace quarix
