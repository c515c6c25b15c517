#include "renderers/atlas/slot_pixels.h"

#include <algorithm>
#include <cstddef>

#include "images/primitives/pixel_primitives.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/texture.h"

namespace quarix {
namespace {

struct Region {
  int32_t x0, y0, x1, y1;  // [x0, x1) × [y0, y1) of one level
  int32_t width() const { return x1 - x0; }
  int32_t height() const { return y1 - y0; }
};

// The rectangle of the next level that `region` covers, inside a level of
// `levelWidth` × `levelHeight`.
Region halved(const Region& region, int32_t levelWidth, int32_t levelHeight) {
  return {region.x0 >> 1, region.y0 >> 1, std::min(levelWidth, (region.x1 + 1) >> 1),
          std::min(levelHeight, (region.y1 + 1) >> 1)};
}

// Each texel of `to` is the mean of the texels of `from` it covers (two by
// two, fewer where `from` ends), so a slot's levels never read pixels of
// its neighbours on the page.
template <int32_t Channels>
void averageInto(const uint8_t* from, const Region& source, uint8_t* to, const Region& target) {
  const size_t sourceStep = static_cast<size_t>(source.width()) * Channels;
  uint8_t* out = to;
  for (int32_t y = target.y0; y < target.y1; ++y) {
    const int32_t top = std::max(2 * y, source.y0) - source.y0;
    const int32_t bottom = std::min(2 * y + 1, source.y1 - 1) - source.y0;
    for (int32_t x = target.x0; x < target.x1; ++x) {
      const int32_t left = std::max(2 * x, source.x0) - source.x0;
      const int32_t right = std::min(2 * x + 1, source.x1 - 1) - source.x0;
      const uint32_t count = static_cast<uint32_t>((bottom - top + 1) * (right - left + 1));
      for (int32_t channel = 0; channel < Channels; ++channel) {
        uint32_t sum = 0;
        for (int32_t row = top; row <= bottom; ++row) {
          const uint8_t* line = from + sourceStep * static_cast<size_t>(row) + channel;
          for (int32_t column = left; column <= right; ++column) sum += line[column * Channels];
        }
        *out++ = static_cast<uint8_t>((sum + count / 2) / count);
      }
    }
  }
}

void averageInto(int32_t channels, const uint8_t* from, const Region& source, uint8_t* to, const Region& target) {
  switch (channels) {
    case 1: averageInto<1>(from, source, to, target); break;
    case 3: averageInto<3>(from, source, to, target); break;
    default: averageInto<4>(from, source, to, target); break;
  }
}

bool validFormat(int32_t format) { return format >= kImageOneChannel && format <= static_cast<int32_t>(kImageRgba); }

}  // namespace

SlotPlacement placementOf(const AtlasSlot& slot) {
  SlotPlacement place;
  place.format = slot.format;
  place.flags = slot.flags;
  place.x = slot.x;
  place.y = slot.y;
  place.width = slot.width;
  place.height = slot.height;
  if (slot.page != nullptr) {
    place.pageWidth = slot.page->width;
    place.pageHeight = slot.page->height;
  }
  return place;
}

int32_t levelSide(int32_t side, int32_t level) { return std::max(1, side >> level); }

bool copyWithBorder(int32_t format, const uint8_t* picture, int32_t innerWidth, int32_t innerHeight, uint8_t* out,
                    int32_t outWidth, int32_t outHeight, int32_t border) {
  const int32_t channels = bytesPerPixelOf(format);
  if (!validFormat(format) || channels == 0 || picture == nullptr || out == nullptr) return false;
  if (innerWidth <= 0 || innerHeight <= 0 || innerWidth + 2 * border > outWidth ||
      innerHeight + 2 * border > outHeight) {
    return false;
  }
  const int32_t step = outWidth * channels;
  const int32_t sourceStep = innerWidth * channels;
  switch (format) {
    case kImageOneChannel:
      return addBorder_1Channel(picture, sourceStep, innerWidth, innerHeight, out, step, outWidth, outHeight, border,
                                border, 0);
    case kImageRgb:
    case kImageBgr:
      return extendBorder_3Channel(picture, sourceStep, innerWidth, innerHeight, out, step, outWidth, outHeight,
                                   border, border);
    default:
      return extendBorder_4Channel(picture, sourceStep, innerWidth, innerHeight, out, step, outWidth, outHeight,
                                   border, border);
  }
}

bool SlotPixels::build(const SlotPlacement& place, const uint8_t* picture) {
  levels_.clear();
  storage_.clear();
  bytesPerPixel_ = bytesPerPixelOf(place.format);
  if (!validFormat(place.format) || bytesPerPixel_ == 0 || picture == nullptr) return false;
  if (place.width <= 0 || place.height <= 0 || place.pageWidth <= 0 || place.pageHeight <= 0) return false;

  const bool bordered = (place.flags & kSlotBordered) != 0 && (place.flags & kSlotDedicated) == 0;
  const uint8_t* levelZero = picture;
  if (bordered) {
    std::vector<uint8_t>& framed =
        storage_.emplace_back(static_cast<size_t>(place.width) * place.height * bytesPerPixel_);
    if (!copyWithBorder(place.format, picture, place.width - 2 * kAtlasBorder, place.height - 2 * kAtlasBorder,
                        framed.data(), place.width, place.height, kAtlasBorder)) {
      storage_.clear();
      return false;
    }
    levelZero = framed.data();
  }
  levels_.push_back({0, place.x, place.y, place.width, place.height, levelZero});
  if ((place.flags & kSlotMipmaps) == 0) return true;

  // Every level down to 1 × 1, as the page texture holds them.
  Region region{place.x, place.y, place.x + place.width, place.y + place.height};
  const uint8_t* previous = levelZero;
  for (int32_t level = 1;; ++level) {
    const int32_t levelWidth = levelSide(place.pageWidth, level);
    const int32_t levelHeight = levelSide(place.pageHeight, level);
    const int32_t aboveWidth = levelSide(place.pageWidth, level - 1);
    const int32_t aboveHeight = levelSide(place.pageHeight, level - 1);
    if (aboveWidth == 1 && aboveHeight == 1) break;
    const Region next = halved(region, levelWidth, levelHeight);
    // Only a slot on the last column or row of an odd-sized level can lose
    // it; a slot that fills its page never does.
    if (next.width() <= 0 || next.height() <= 0) break;
    std::vector<uint8_t>& pixels =
        storage_.emplace_back(static_cast<size_t>(next.width()) * next.height() * bytesPerPixel_);
    averageInto(bytesPerPixel_, previous, region, pixels.data(), next);
    levels_.push_back({level, next.x0, next.y0, next.width(), next.height(), pixels.data()});
    region = next;
    previous = pixels.data();
  }
  return true;
}

}  // namespace quarix
