#pragma once
// The engine's pixel buffer: decoded files, thumbnails, processing buffers,
// video frames and texture read-backs. Rows are stored bottom-up (row 0 is
// the bottom of the picture), left to right, unpadded.

#include <cstdint>

namespace quarix {

enum ImageType : uint32_t {
  kImageGrey = 1,  // one channel (grey or alpha)
  kImageRgb = 2,
  kImageBgr = 3,
  kImageRgba = 4,
};

// Largest side a decoded or new image may have: files state their own
// dimensions, and a hostile header must not make us allocate gigabytes.
// (The fuzzing build lowers it so that each input stays quick.)
#ifndef QUARIX_MAX_IMAGE_SIDE
#define QUARIX_MAX_IMAGE_SIDE 16384
#endif
inline constexpr int32_t kMaxImageSide = QUARIX_MAX_IMAGE_SIDE;

int32_t bytesPerPixelOf(uint32_t type);
// Zero-filled pixel memory for an image (freed with std::free), or null.
uint8_t* allocateImagePixels(int64_t byteCount);
// True for 1..kMaxImageSide on both sides.
bool isAcceptableImageSize(int32_t width, int32_t height);

class Image {
public:
  // Without pixels, allocates zero-filled pixels of its own (when the type
  // and size are acceptable); with pixels, borrows them.
  Image(uint32_t type, int32_t width, int32_t height, uint8_t* pixels = nullptr);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  uint32_t type;
  int32_t width;
  int32_t height;
  int32_t bytesPerPixel;
  int64_t byteSize;  // width * bytesPerPixel * height
  uint8_t* pixels;
  int32_t dirtyMinX;
  int32_t dirtyMinY;
  int32_t dirtyMaxX;
  int32_t dirtyMaxY;
  bool ownsPixels;

  int64_t rowBytes() const { return static_cast<int64_t>(width) * bytesPerPixel; }
  uint8_t* row(int32_t y) const { return pixels + rowBytes() * y; }
  uint8_t* pixel(int32_t x, int32_t y) const { return row(y) + static_cast<int64_t>(x) * bytesPerPixel; }

  void clearDirty();
  void markAllDirty();
  void markDirty(int32_t x, int32_t y, int32_t w, int32_t h);
  // Takes over a new buffer of the given size (freeing the old one when
  // owned); the whole image becomes dirty.
  void replacePixels(uint8_t* newPixels, int32_t newWidth, int32_t newHeight, uint32_t newType);

  void fitTo(int32_t maxWidth, int32_t maxHeight);
  void clampRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;

  // Colour and tone (image_tone.cpp, image_levels.cpp).
  void invert();
  void sepia();
  void monochrome();
  void posterize(int32_t levels);
  void autoColor();
  void autoContrast();
  void temperature(float t);
  void brightnessContrast(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t b, int32_t c,
                          int32_t d, int32_t e);
  void clampChannels(uint32_t low, uint32_t high);
  void cutoff(uint32_t low, uint32_t high);
  void setAlpha(uint8_t alpha);
  void swapRedBlue();
  void replaceColor(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t find, uint32_t replace);
  void falseColor();
  void greyscaleToRgb();

  // Geometry (image_geometry.cpp).
  void flipVertical();
  void flipHorizontal();
  void crop(int32_t x, int32_t y, int32_t w, int32_t h);
  void rotate90(int32_t angle);
  void resize(int32_t newWidth, int32_t newHeight, int32_t interpolation);
  void resizeLinear(int32_t newWidth, int32_t newHeight);
  void deinterlaceGif();

  // Fills and patterns (image_patterns.cpp, image_perlin.cpp).
  void fill(uint32_t colour);
  void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  void noise(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t seed);
  void noiseBlocks(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t seed, int32_t columns, int32_t rows);
  void points(int32_t x, int32_t y, int32_t w, int32_t h, int32_t count, uint32_t seed);
  void brick(int32_t rows, int32_t columns, int32_t mortar);
  void cellNoise(int32_t pointCount, uint32_t seed, bool tile);
  void perlin(int32_t x, int32_t y, int32_t w, int32_t h, float a, float b, int32_t octaves, bool tile);
  void normalMap(bool wrap);

  // Filters and painting (image_filters.cpp).
  void fastBlur(int32_t radius);
  void horizontalBlur(int32_t radius, bool wrap);
  void dimple(int32_t x, int32_t y, float radius, int32_t depth);
  void redEye(int32_t x, int32_t y, int32_t w, int32_t h, int32_t threshold);
  void brush(int32_t x, int32_t y, float radius, uint32_t colour);

  // Between images (image_compose.cpp). Which image is read and which is
  // written: see the table at the top of image_compose.cpp.
  void stamp(int32_t x, int32_t y, const Image& source, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t mode);
  void blt(int32_t x, int32_t y, int32_t w, int32_t h, Image& destination, int32_t dx, int32_t dy, int32_t mode) const;
  void copyChannel(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceChannel, Image& destination,
                   int32_t dx, int32_t dy, int32_t destinationChannel) const;
  void difference(const Image& second, Image& output) const;
  void gradientTint(const Image& source, uint32_t low, uint32_t high);
  int64_t sum() const;
  void lerp(const Image& source, const Image& mask, Image& output) const;
  void distort(int32_t x, int32_t y, int32_t w, int32_t h, const Image& map, int32_t scale, Image& output) const;
  void transfer(int32_t cx, int32_t cy, float radius, Image& destination) const;
};

// A new image with its own zero-filled pixels, or null (with a log line)
// when the type or size is not acceptable.
Image* newImage(uint32_t type, int32_t width, int32_t height);
Image* copyImage(const Image& image);

}  // namespace quarix
