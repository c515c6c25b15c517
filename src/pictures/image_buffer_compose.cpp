// The natives between buffers; which image is read and which is written
// follows the table at the top of images/image_compose.cpp.
#include "pictures/image_buffer_compose.h"

#include <initializer_list>

#include "images/image.h"
#include "support/clock.h"
#include "support/log.h"

namespace quarix {
namespace {

// Gate for the natives below, which dereference the images without further checks. A buffer
// without an image gets a zero native size and the loop goes on, so the others are handled too; a
// null buffer ends the loop at once.
bool allHaveImages(std::initializer_list<ImageBufferRecord*> buffers) {
  bool all = true;
  for (ImageBufferRecord* buffer : buffers) {
    if (buffer == nullptr) return false;
    if (buffer->imageOut == nullptr) {
      buffer->native = {0.0f, 0.0f};
      all = false;
    }
  }
  return all;
}

// Stamps the inputs as well as the target, with one clock reading for all. A display_2d holding an
// older stamp then uploads the picture again.
void refreshAll(std::initializer_list<ImageBufferRecord*> buffers) {
  // The added 1 makes a clock reading of 0 give 1, still above the 0 that a display starts with.
  const uint32_t stamp = currentMilliseconds() + 1;
  for (ImageBufferRecord* buffer : buffers) {
    const Image* image = buffer->imageOut;
    if (image == nullptr) continue;
    buffer->native = {static_cast<float>(image->width), static_cast<float>(image->height)};
    buffer->updated = stamp;
  }
}

// Script arguments arrive unsigned; the cast turns values above the signed range negative, so
// 0xFFFFFFFF becomes -1.
int32_t i32(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

// The target's image is passed last, while a's image is the one the method is called on. As in the
// other natives here, true means that the images were present.
bool imageBufferDiff(ImageBufferRecord* target, ImageBufferRecord* a, ImageBufferRecord* b) {
  if (!allHaveImages({target, a, b})) return false;
  a->imageOut->difference(*b->imageOut, *target->imageOut);
  refreshAll({target, a, b});
  return true;
}

bool imageBufferCopyChannel(ImageBufferRecord* target, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                            uint32_t destinationChannel, ImageBufferRecord* source, uint32_t sx, uint32_t sy,
                            uint32_t sourceChannel) {
  if (!allHaveImages({target, source})) return false;
  // The native names the destination first, but Image::copyChannel takes the source position, size
  // and channel first, so the arguments change places. One width and height serve both sides.
  source->imageOut->copyChannel(i32(sx), i32(sy), i32(w), i32(h), i32(sourceChannel), *target->imageOut, i32(x),
                                i32(y), i32(destinationChannel));
  refreshAll({target, source});
  return true;
}

bool imageBufferCopyChannelWhole(ImageBufferRecord* target, uint32_t destinationChannel, ImageBufferRecord* source,
                                 uint32_t sourceChannel) {
  // Needed before the target's image is dereferenced for its size, although the call below checks
  // again.
  if (!allHaveImages({target, source})) return false;
  const Image& image = *target->imageOut;
  // The target sets the size: a 64 by 32 target asks for 64 by 32 pixels from the source's origin,
  // whatever the source measures.
  return imageBufferCopyChannel(target, 0, 0, static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height),
                                destinationChannel, source, 0, 0, sourceChannel);
}

bool imageBufferGradientTint(ImageBufferRecord* target, ImageBufferRecord* source, uint32_t low, uint32_t high) {
  if (!allHaveImages({target, source})) return false;
  target->imageOut->gradientTint(*source->imageOut, low, high);
  refreshAll({target, source});
  return true;
}

bool imageBufferBlt(ImageBufferRecord* target, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                    ImageBufferRecord* source, uint32_t sx, uint32_t sy, uint32_t mode) {
  if (!allHaveImages({target, source})) return false;
  // Other layouts only log a warning: no pixels are copied, yet the buffers are stamped and the
  // result is still true.
  if (target->imageOut->bytesPerPixel == 3 && source->imageOut->bytesPerPixel == 3) {
    source->imageOut->blt(i32(sx), i32(sy), i32(w), i32(h), *target->imageOut, i32(x), i32(y), i32(mode));
  } else {
    logPrintf(kLogWarning, "blt functions only implemented for rgb -> rgb");
  }
  refreshAll({target, source});
  return true;
}

// The call is made on the target's image, with map and other as further arguments; all three
// buffers must have an image and all three are stamped.
bool imageBufferDistort(ImageBufferRecord* target, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                        ImageBufferRecord* map, uint32_t scale, ImageBufferRecord* other) {
  if (!allHaveImages({target, map, other})) return false;
  target->imageOut->distort(i32(x), i32(y), i32(w), i32(h), *map->imageOut, i32(scale), *other->imageOut);
  refreshAll({target, map, other});
  return true;
}

// The images of b and t are arguments to a call on a's image, and the target's comes last. t is a
// whole picture, not a single number.
bool imageBufferLerp(ImageBufferRecord* target, ImageBufferRecord* a, ImageBufferRecord* b, ImageBufferRecord* t) {
  if (!allHaveImages({target, a, b, t})) return false;
  a->imageOut->lerp(*b->imageOut, *t->imageOut, *target->imageOut);
  refreshAll({target, a, b, t});
  return true;
}

bool imageBufferTransfer(ImageBufferRecord* target, ImageBufferRecord* source, uint32_t cx, uint32_t cy, float radius) {
  if (!allHaveImages({target, source})) return false;
  source->imageOut->transfer(i32(cx), i32(cy), radius, *target->imageOut);
  refreshAll({target, source});
  return true;
}

bool imageBufferNoiseBlocks(ImageBufferRecord* target, uint32_t columns, uint32_t rows, int32_t seed) {
  if (!allHaveImages({target})) return false;
  Image& image = *target->imageOut;
  // The block grid covers the whole image. The seed goes in ahead of the counts and is
  // reinterpreted as unsigned, so -1 becomes 0xFFFFFFFF.
  image.noiseBlocks(0, 0, image.width, image.height, static_cast<uint32_t>(seed), i32(columns), i32(rows));
  refreshAll({target});
  return true;
}

bool imageBufferDimple(ImageBufferRecord* target, uint32_t x, uint32_t y, float radius, uint32_t amount, bool wrap) {
  if (!allHaveImages({target})) return false;
  Image& image = *target->imageOut;
  const int32_t cx = i32(x), cy = i32(y), depth = i32(amount);
  image.dimple(cx, cy, radius, depth);
  // Merely touching an edge counts as reaching it.
  const bool reachesEdge = cx - radius <= 0 || cx + radius >= image.width || cy - radius <= 0 ||
                           cy + radius >= image.height;
  // Repeats the dimple at the eight neighbouring tile positions so that the picture tiles without
  // a seam. In a 100 by 100 image, centre (5, 50) with radius 10 crosses the left edge, and the
  // copy at (105, 50) covers the matching part from column 95. The zero offset is skipped because
  // that dimple is already made.
  if (wrap && reachesEdge) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      for (int32_t dy = -1; dy <= 1; ++dy) {
        if (dx != 0 || dy != 0) image.dimple(cx + dx * image.width, cy + dy * image.height, radius, depth);
      }
    }
  }
  refreshAll({target});
  return true;
}

}  // namespace quarix
