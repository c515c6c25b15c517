// IMAGE_BUFFER's natives: each checks for the output image, applies one
// image operation in place and refreshes the buffer's size and stamp.
#include "pictures/image_buffer_natives.h"

#include "images/image.h"
#include "images/image_cache.h"
#include "images/image_files.h"
#include "pictures/texture_natives.h"
#include "support/clock.h"
#include "support/log.h"

namespace quarix {
namespace {

// Used by the resize overload that takes no mode.
constexpr int32_t kDefaultInterpolation = 2;

// Needs an output image, so callers check first. The size is read back from the image because
// operations such as crop and resize can change it. The added 1 keeps a change made at millisecond
// 0 apart from the 0 that initImageBuffer sets.
void refresh(ImageBufferRecord* buffer) {
  const Image* image = buffer->imageOut;
  buffer->native = {static_cast<float>(image->width), static_cast<float>(image->height)};
  buffer->updated = currentMilliseconds() + 1;
}

// The buffer protocol: no image, no change and false.
Image* imageOf(ImageBufferRecord* buffer) {
  if (buffer == nullptr) return nullptr;
  // Only the size is reset here; UPDATED keeps the time of the last change.
  if (buffer->imageOut == nullptr) buffer->native = {0.0f, 0.0f};
  return buffer->imageOut;
}

// Shared path of the natives that edit one buffer. The operation works on the image the buffer
// owns and must leave that object alive, since refresh reads it afterwards. True means that an
// image was there, not that any pixel changed.
template <typename Operation>
bool change(ImageBufferRecord* buffer, Operation operation) {
  Image* image = imageOf(buffer);
  if (image == nullptr) return false;
  operation(*image);
  refresh(buffer);
  return true;
}

// The pointer has to be cleared along with the delete: the other natives take a non-null imageOut
// for a live image, and a second drop would delete it again.
void dropOutput(ImageBufferRecord* buffer) {
  delete buffer->imageOut;
  buffer->imageOut = nullptr;
  buffer->native = {0.0f, 0.0f};
}

}  // namespace

// Overwrites imageOut without deleting it, as a new record holds no image yet. It must run before
// any other native, and running it on a buffer in use would lose its image.
void initImageBuffer(ImageBufferRecord* buffer) {
  if (buffer == nullptr) return;
  buffer->native = {0.0f, 0.0f};
  buffer->imageOut = nullptr;
  buffer->updated = 0;
  buffer->param = nullptr;
  buffer->updateCallback = nullptr;
  buffer->flipVertical = false;
  buffer->flipHorizontal = false;
}

// Writes the fields directly, so no reload is started while the record is being set up.
void initImageSource(ImageSourceRecord* source) {
  if (source == nullptr) return;
  initImageBuffer(&source->base);
  source->filename = nullptr;
  source->maxWidth = 0;
  source->maxHeight = 0;
}

// Leaves the buffer empty but valid, so a repeated call does nothing more.
void destroyImageBuffer(ImageBufferRecord* buffer) {
  if (buffer != nullptr) dropOutput(buffer);
}

void imageSourceReload(ImageSourceRecord* source) {
  if (source == nullptr) return;
  // Dropped before anything can fail: with an empty name, a failed load or a failed copy the
  // source ends up without a picture instead of showing the old one.
  dropOutput(&source->base);
  if (isEmptyString(source->filename)) return;
  ImageCachePointer entry = getOrCreateImageEntry(toWideOrEmpty(source->filename), source->maxWidth, source->maxHeight);
  // load comes first, since image is only asked for once loading has succeeded.
  if (!entry->load() || entry->image() == nullptr) return;
  // The buffer edits its image in place and deletes it later, so it takes its own copy and leaves
  // the cache entry's image alone.
  source->base.imageOut = copyImage(*entry->image());
  if (source->base.imageOut != nullptr) refresh(&source->base);
}

bool imageSourceToTexture(ImageSourceRecord* source, Texture2dRecord* texture) {
  // The null test comes before the address of base is taken. The picture is only read, so its
  // stamp stays as it was.
  Image* image = imageOf(source == nullptr ? nullptr : &source->base);
  if (image == nullptr || texture == nullptr) return false;
  updateTextureFromPixels(&texture->base, image->pixels, 0, 0, image->width, image->height);
  return true;
}

bool imageBufferSepia(ImageBufferRecord* b) { return change(b, [](Image& i) { i.sepia(); }); }
bool imageBufferInvert(ImageBufferRecord* b) { return change(b, [](Image& i) { i.invert(); }); }
bool imageBufferPosterize(ImageBufferRecord* b, int32_t levels) {
  return change(b, [=](Image& i) { i.posterize(levels); });
}
bool imageBufferAutoColor(ImageBufferRecord* b) { return change(b, [](Image& i) { i.autoColor(); }); }
bool imageBufferAutoContrast(ImageBufferRecord* b) { return change(b, [](Image& i) { i.autoContrast(); }); }
bool imageBufferMonochrome(ImageBufferRecord* b) { return change(b, [](Image& i) { i.monochrome(); }); }
bool imageBufferTemperature(ImageBufferRecord* b, float amount) {
  return change(b, [=](Image& i) { i.temperature(amount); });
}
bool imageBufferFastBlur(ImageBufferRecord* b, int32_t radius) {
  return change(b, [=](Image& i) {
    // A radius of 0 or less leaves the pixels alone, yet the buffer is still stamped and the
    // answer is true.
    if (radius > 0) i.fastBlur(radius);
  });
}
bool imageBufferRotate90(ImageBufferRecord* b, int32_t degrees) {
  return change(b, [=](Image& i) { i.rotate90(degrees); });
}
bool imageBufferCrop(ImageBufferRecord* b, int32_t x, int32_t y, int32_t w, int32_t h) {
  return change(b, [=](Image& i) { i.crop(x, y, w, h); });
}
bool imageBufferRedeye(ImageBufferRecord* b, int32_t x, int32_t y, int32_t w, int32_t h, int32_t amount) {
  return change(b, [=](Image& i) { i.redEye(x, y, w, h, amount); });
}

bool imageBufferSaveAs(ImageBufferRecord* b, ScriptString* fileName, float quality) {
  // An empty name is refused before the buffer is looked at. Saving goes around change because it
  // must not stamp the buffer; saveImage reports success as 0.
  if (isEmptyString(fileName)) return false;
  const Image* image = imageOf(b);
  return image != nullptr && saveImage(toUtf8OrEmpty(fileName).c_str(), *image, quality) == 0;
}

bool imageBufferBrightnessContrast(ImageBufferRecord* b, int32_t p, int32_t q, int32_t r, int32_t s, int32_t t) {
  // The operation takes a rectangle, and 0, 0 with the image's current width and height covers all
  // of it. The five values are passed on in the order given.
  return change(b, [=](Image& i) { i.brightnessContrast(0, 0, i.width, i.height, p, q, r, s, t); });
}
bool imageBufferResize(ImageBufferRecord* b, int32_t width, int32_t height) {
  return imageBufferResizeWith(b, width, height, kDefaultInterpolation);
}
bool imageBufferResizeWith(ImageBufferRecord* b, int32_t width, int32_t height, int32_t mode) {
  return change(b, [=](Image& i) { i.resize(width, height, mode); });
}
bool imageBufferNoise(ImageBufferRecord* b, int32_t seed) {
  // The seed keeps its bits in the cast, so -1 becomes 4294967295 and negative seeds remain
  // distinct.
  return change(b, [=](Image& i) { i.noise(0, 0, i.width, i.height, static_cast<uint32_t>(seed)); });
}
bool imageBufferCell(ImageBufferRecord* b, int32_t count, int32_t seed, int32_t flag) {
  // Any flag other than 0 counts as true, -1 and 2 included.
  return change(b, [=](Image& i) { i.cellNoise(count, static_cast<uint32_t>(seed), flag != 0); });
}
bool imageBufferVoronoi(ImageBufferRecord* b, uint32_t count, uint32_t seed, bool tile) {
  // Logged before the image is looked for, so the line appears even when the call answers false.
  // The pattern itself is the cellNoise that imageBufferCell uses.
  logPrintf(kLogWarning, "Voronoi not yet implemented");
  return change(b, [=](Image& i) { i.cellNoise(static_cast<int32_t>(count), seed, tile); });
}
bool imageBufferPerlin(ImageBufferRecord* b, float p, float q, int32_t octaves, int32_t flag) {
  return change(b, [=](Image& i) { i.perlin(0, 0, i.width, i.height, p, q, octaves, flag != 0); });
}
bool imageBufferNormalize(ImageBufferRecord* b, int32_t flag) {
  return change(b, [=](Image& i) { i.normalMap(flag != 0); });
}

int32_t imageBufferSum(ImageBufferRecord* b) {
  const Image* image = imageOf(b);
  // -1 marks a missing image.
  if (image == nullptr) return -1;
  const int64_t total = image->sum();
  // The script gets 32 bits, so a larger total is capped instead of wrapping: 3000000000 is
  // answered as 2147483647.
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

bool imageBufferClamp(ImageBufferRecord* b, uint32_t low, uint32_t high) {
  return change(b, [=](Image& i) { i.clampChannels(low, high); });
}
bool imageBufferCutoff(ImageBufferRecord* b, uint32_t low, uint32_t high) {
  return change(b, [=](Image& i) { i.cutoff(low, high); });
}
bool imageBufferFillRect(ImageBufferRecord* b, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t colour) {
  return change(b, [=](Image& i) {
    // The casts turn large unsigned values back into negative ones: an x of 4294967295 reaches
    // fillRect as -1.
    i.fillRect(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h),
               colour);
  });
}
bool imageBufferFill(ImageBufferRecord* b, uint32_t colour) {
  return change(b, [=](Image& i) { i.fill(colour); });
}
bool imageBufferBrick(ImageBufferRecord* b, uint32_t rows, uint32_t columns, uint32_t mortar) {
  return change(b, [=](Image& i) {
    i.brick(static_cast<int32_t>(rows), static_cast<int32_t>(columns), static_cast<int32_t>(mortar));
  });
}
bool imageBufferReplaceColor(ImageBufferRecord* b, uint32_t from, uint32_t to) {
  return change(b, [=](Image& i) { i.replaceColor(0, 0, i.width, i.height, from, to); });
}
bool imageBufferHorizontalBlur(ImageBufferRecord* b, uint32_t radius, bool wrap) {
  return change(b, [=](Image& i) { i.horizontalBlur(static_cast<int32_t>(radius), wrap); });
}
bool imageBufferPoints(ImageBufferRecord* b, uint32_t count, uint32_t seed) {
  return change(b, [=](Image& i) { i.points(0, 0, i.width, i.height, static_cast<int32_t>(count), seed); });
}
bool imageBufferFlipVertical(ImageBufferRecord* b) { return change(b, [](Image& i) { i.flipVertical(); }); }
bool imageBufferFlipHorizontal(ImageBufferRecord* b) { return change(b, [](Image& i) { i.flipHorizontal(); }); }
bool imageBufferBrush(ImageBufferRecord* b, uint32_t x, uint32_t y, float radius, uint32_t value) {
  // As in fillRect, a centre passed as a wrapped negative number becomes negative again.
  return change(b, [=](Image& i) { i.brush(static_cast<int32_t>(x), static_cast<int32_t>(y), radius, value); });
}

bool imageBufferStamp(ImageBufferRecord* b, int32_t x, int32_t y, ImageBufferRecord* source, int32_t sx, int32_t sy,
                      int32_t sw, int32_t sh, int32_t mode) {
  const Image* from = imageOf(source);
  // Both images are checked before a pixel is written. When the source has none, the target is not
  // looked at and keeps its native.
  if (from == nullptr || imageOf(b) == nullptr) return false;
  b->imageOut->stamp(x, y, *from, sx, sy, sw, sh, mode);
  refresh(b);
  // The source is only read, but its UPDATED moves too, so whoever compares stamps sees both
  // buffers as changed.
  refresh(source);
  return true;
}

bool imageBufferStampWhole(ImageBufferRecord* b, int32_t x, int32_t y, ImageBufferRecord* source, int32_t mode) {
  // The source's size is needed for the rectangle, so it is checked here; the target is left to
  // imageBufferStamp. A 64 by 32 source is passed on as 0, 0, 64, 32.
  const Image* from = imageOf(source);
  if (from == nullptr) return false;
  return imageBufferStamp(b, x, y, source, 0, 0, from->width, from->height, mode);
}

}  // namespace quarix
