/*
 * Shows an image buffer's output as a textured quad. The render callback obtains the image, makes
 * sure the display owns an atlas slot of matching format and size, runs the buffer's update,
 * uploads pixels if they are out of date and rebuilds the quad. The slot outlives each call and is
 * released when it no longer fits or when the display is destroyed. The display's stamp is
 * compared with the buffer's to decide on an upload.
 */
#include "pictures/display_2d.h"

#include "images/image.h"
#include "pictures/picture_geometry.h"
#include "renderers/atlas/texture_atlas.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"

namespace quarix {
namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Resets the native size before the default size is worked out, so a display without a picture
// does not keep the old picture's native size. An owned slot is kept for later.
int32_t drawNothing(Display2dRecord* display) {
  display->base.native = {0.0f, 0.0f};
  visobj2dDefaultSize(&display->base);
  return -1;
}

void runUpdate(ImageBufferRecord* buffer) {
  if (buffer->updateCallback != nullptr) reinterpret_cast<ImageBufferUpdate>(buffer->updateCallback)(buffer->param);
}

void releaseSlot(Display2dRecord* display) {
  if (display->slot == nullptr) return;
  textureAtlas().atlasFree(display->slot);
  // Clearing the pointer makes a second release do nothing.
  display->slot = nullptr;
}

// A bordered slot is larger than its image by kAtlasBorder on each side, so both borders are added
// before comparing.
bool slotFits(const AtlasSlot& slot, const Image& image) {
  const int32_t border = (slot.flags & kSlotBordered) != 0 ? 2 * kAtlasBorder : 0;
  return slot.format == static_cast<int32_t>(image.type) && slot.width == image.width + border &&
         slot.height == image.height + border;
}

// Mipmaps filter across slot edges: a mipmapped slot carries the border
// that keeps its neighbours' pixels out.
int32_t slotFlags(const ImageBufferRecord& buffer) {
  int32_t flags = kSlotMipmaps | kSlotBordered;
  if (buffer.flipVertical) flags |= kSlotFlip;
  if (buffer.flipHorizontal) flags |= kSlotMirror;
  return flags;
}

}  // namespace

void initDisplay2d(Display2dRecord* display) {
  if (display == nullptr) return;
  initVisobj2d(&display->base);
  display->imageIn = nullptr;
  display->slot = nullptr;
  display->updated = 0;
  // Set after initVisobj2d, so nothing that call writes to the base can replace the callback.
  display->base.base.renderCallback = updateDisplay2d;
}

void destroyDisplay2d(Display2dRecord* display) {
  if (display == nullptr) return;
  releaseSlot(display);
  visobjReleaseMeshComponents(&display->base.base);
}

int32_t updateDisplay2d(VisobjRecord* object) {
  auto* display = reinterpret_cast<Display2dRecord*>(object);
  if (display == nullptr) return -1;
  ImageBufferRecord* buffer = display->imageIn;
  if (buffer == nullptr) return drawNothing(display);
  // A buffer that has produced nothing yet gets one chance to do so, because the slot cannot be
  // sized without an image.
  if (buffer->imageOut == nullptr) runUpdate(buffer);
  const Image* image = buffer->imageOut;
  if (image == nullptr) return drawNothing(display);

  if (display->slot != nullptr && !slotFits(*display->slot, *image)) releaseSlot(display);
  if (display->slot == nullptr) {
    display->slot = textureAtlas().atlasAllocate(static_cast<int32_t>(image->type), slotFlags(*buffer), image->width,
                                                 image->height);
    if (display->slot == nullptr) return drawNothing(display);
  }
  display->base.native = {static_cast<float>(image->width), static_cast<float>(image->height)};
  visobj2dDefaultSize(&display->base);
  runUpdate(buffer);
  // The callback may have replaced or dropped the output, so the pointer is read again.
  image = buffer->imageOut;
  if (image == nullptr) return -1;

  AtlasSlot& slot = *display->slot;
  const bool noTexture = slot.page == nullptr || slot.page->texture == nullptr;
  // Upload when the slot has no texture, the buffer's stamp is newer, or the object is marked
  // dirty. The display's stamp starts at 0, so a buffer with any higher stamp is uploaded at
  // first.
  if (noTexture || display->updated < buffer->updated || object->dirty) {
    display->updated = buffer->updated;
    object->dirty = false;
    textureAtlas().atlasUpload(&slot, image->pixels);
  }
  // Checked again because the upload may still leave the slot without a texture.
  if (slot.page == nullptr || slot.page->texture == nullptr) return -1;

  MeshComponent* component = visobjOwnSingleComponent(object, kPrimitiveTriangles, kQuadVertices, kQuadIndices);
  if (component == nullptr) return -1;
  Material& material = component->material;
  material.zbuffer = false;
  material.zwriteEnable = false;
  material.lighting = false;
  material.diffuse = kOpaqueWhite;
  material.texture[0].texture = slot.page->texture;
  material.texture[0].hasMipmaps = (slot.page->flags & kSlotMipmaps) != 0;
  const PictureUv uv{slot.corners[0].u, slot.corners[0].v, slot.corners[3].u, slot.corners[3].v};
  buildPictureQuad(*component, display->base.size, uv);
  return 0;
}

}  // namespace quarix
