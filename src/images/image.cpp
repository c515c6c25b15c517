/*
 * Creates, sizes and frees the pixel memory behind images and tracks which rectangle of each has
 * changed. The constructor either borrows the caller's pixels or allocates zeroed ones, and
 * ownsPixels records which, so that the destructor and replacePixels free only owned memory. A
 * failed allocation shows as null pixels with byteSize 0; newImage turns that into a null result,
 * and copyImage builds on newImage.
 */
#include "images/image.h"

#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "support/log.h"

namespace quarix {

// 0 marks an unknown type: it makes byteSize 0, so the constructor allocates nothing, and newImage
// refuses it.
int32_t bytesPerPixelOf(uint32_t type) {
  switch (type) {
    case kImageGrey: return 1;
    case kImageRgb:
    case kImageBgr: return 3;
    case kImageRgba: return 4;
    default: return 0;
  }
}

bool isAcceptableImageSize(int32_t width, int32_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

uint8_t* allocateImagePixels(int64_t byteCount) {
  if (byteCount <= 0) return nullptr;
  // Large pictures (decoded photographs) are asked for in huge pages: the
  // first touch of each small page otherwise costs as much as decoding it.
  constexpr int64_t kHugePage = int64_t{2} << 20;
  if (byteCount < 4 * kHugePage) return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(byteCount), 1));
  // aligned_alloc wants a multiple of the alignment, so 9,000,000 bytes become five 2 MiB pages,
  // 10,485,760 bytes.
  const auto rounded = static_cast<size_t>((byteCount + kHugePage - 1) / kHugePage * kHugePage);
  void* memory = std::aligned_alloc(static_cast<size_t>(kHugePage), rounded);
  if (memory == nullptr) return nullptr;
  // Must come before the memset, whose writes are the first touch that decides the page size. It
  // is only advice, so its result is ignored.
  madvise(memory, rounded, MADV_HUGEPAGE);
  std::memset(memory, 0, static_cast<size_t>(byteCount));
  return static_cast<uint8_t*>(memory);
}

// byteSize is widened to 64 bits before multiplying because it is computed ahead of the size
// check: 40000x40000 RGBA is 6,400,000,000 bytes.
Image::Image(uint32_t imageType, int32_t imageWidth, int32_t imageHeight, uint8_t* imagePixels)
    : type(imageType),
      width(imageWidth),
      height(imageHeight),
      bytesPerPixel(bytesPerPixelOf(imageType)),
      byteSize(static_cast<int64_t>(imageWidth) * bytesPerPixelOf(imageType) * imageHeight),
      pixels(imagePixels),
      ownsPixels(false) {
  clearDirty();
  logPrintf(21, "%s %dx%d", "Image::Image", width, height);
  if (pixels != nullptr) return;
  // A size outside the accepted range gets no pixels at all rather than a
  // wrapped or enormous allocation; newImage refuses such sizes up front.
  if (byteSize <= 0 || !isAcceptableImageSize(width, height)) {
    byteSize = 0;
    return;
  }
  // Zero-filled so that a truncated file shows black, not old heap bytes.
  pixels = allocateImagePixels(byteSize);
  if (pixels == nullptr) {
    byteSize = 0;
    return;
  }
  ownsPixels = true;
  logPrintf(21, "   Allocated %p", static_cast<void*>(pixels));
}

Image::~Image() {
  logPrintf(21, "%s %dx%d", "Image::~Image", width, height);
  if (!ownsPixels) return;
  logPrintf(21, "   Freed %p", static_cast<void*>(pixels));
  std::free(pixels);
}

// The empty rectangle is inside out, minimum at the far edges and maximum at 0, so the first
// markDirty inside the image sets all four sides.
void Image::clearDirty() {
  dirtyMinX = width;
  dirtyMinY = height;
  dirtyMaxX = 0;
  dirtyMaxY = 0;
}

void Image::markAllDirty() { markDirty(0, 0, width, height); }

// Grows the rectangle to cover both areas; the maxima are exclusive. After clearDirty on a 100x50
// image, (10, 5, 20, 10) gives 10..30 by 5..15.
void Image::markDirty(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (x < dirtyMinX) dirtyMinX = x;
  if (y < dirtyMinY) dirtyMinY = y;
  if (x + w > dirtyMaxX) dirtyMaxX = x + w;
  if (y + h > dirtyMaxY) dirtyMaxY = y + h;
}

void Image::replacePixels(uint8_t* newPixels, int32_t newWidth, int32_t newHeight, uint32_t newType) {
  // The old block goes first, so newPixels must not be the buffer already owned. It must also suit
  // std::free, since the image owns it from here on.
  if (ownsPixels) std::free(pixels);
  pixels = newPixels;
  ownsPixels = true;
  type = newType;
  width = newWidth;
  height = newHeight;
  bytesPerPixel = bytesPerPixelOf(newType);
  byteSize = static_cast<int64_t>(newWidth) * bytesPerPixel * newHeight;
  markAllDirty();
}

// A negative origin moves to 0 without shortening the size: x -5, w 10 becomes 0, 10. An origin
// past the far edge leaves a negative size, so callers test for w or h <= 0 afterwards.
void Image::clampRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x + w > width) w = width - x;
  if (y + h > height) h = height - y;
}

void Image::fitTo(int32_t maxWidth, int32_t maxHeight) {
  if (maxWidth <= 0 && maxHeight <= 0) return;
  if (width <= 0 || height <= 0) return;
  const double w = width;
  const double h = height;
  double newWidth;
  double newHeight;
  // A limit of 0 or less leaves that side free, to follow the aspect ratio: 400x200 with maxWidth
  // 100 and maxHeight 0 becomes 100x50.
  if (maxWidth <= 0) {
    newWidth = w * maxHeight / h;
    newHeight = maxHeight;
  } else if (maxHeight <= 0) {
    newWidth = maxWidth;
    newHeight = h * maxWidth / w;
  } else if (height > maxHeight) {
    newWidth = w * maxHeight / h;
    newHeight = maxHeight;
  } else {
    newWidth = maxWidth;
    newHeight = h * maxWidth / w;
  }
  // Extreme aspect ratios stay representable; resize refuses what is too big.
  const double limit = kMaxImageSide + 1.0;
  const auto targetWidth = static_cast<int32_t>(newWidth < limit ? newWidth : limit);
  const auto targetHeight = static_cast<int32_t>(newHeight < limit ? newHeight : limit);
  if (targetWidth == width && targetHeight == height) return;
  resize(targetWidth, targetHeight, 2);
}

Image* newImage(uint32_t type, int32_t width, int32_t height) {
  if (bytesPerPixelOf(type) == 0) {
    logPrintf(kLogWarning, "newImage: unknown image type %u", type);
    return nullptr;
  }
  if (!isAcceptableImageSize(width, height)) {
    logPrintf(kLogWarning, "newImage: refused image size %dx%d (at most %dx%d)", width, height, kMaxImageSide,
              kMaxImageSide);
    return nullptr;
  }
  auto* image = new Image(type, width, height);
  if (image->pixels == nullptr) {
    logPrintf(kLogWarning, "newImage: out of memory for %dx%d", width, height);
    // The destructor frees no pixels here, because ownsPixels is set only after a successful
    // allocation.
    delete image;
    return nullptr;
  }
  return image;
}

// The copy owns its pixels even when the source borrows them, and starts with an empty dirty
// rectangle.
Image* copyImage(const Image& image) {
  Image* copy = newImage(image.type, image.width, image.height);
  if (copy == nullptr) return nullptr;
  std::memcpy(copy->pixels, image.pixels, static_cast<size_t>(image.byteSize));
  return copy;
}

}  // namespace quarix
