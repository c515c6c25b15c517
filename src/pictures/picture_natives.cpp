// The picture classes' records: loading through the image cache, drawing
// one atlas slot of the texture cache with the geometry of each class, and
// the alpha hit test.
#include "pictures/picture_natives.h"

#include "images/image.h"
#include "images/image_files.h"
#include "objects/values/matrix_ops.h"
#include "pictures/alpha_hit_mask.h"
#include "pictures/picture_events.h"
#include "pictures/picture_geometry.h"
#include "pictures/resolved_pictures.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/atlas/texture_cache.h"
#include "renderers/renderer.h"
#include "scene/visobj_natives.h"
#include "scene3d/records/mesh_component.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

constexpr uint32_t kLoadingInterval = 250;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

ImageRecord* asImage(VisobjRecord* object) { return reinterpret_cast<ImageRecord*>(object); }

uint32_t rendererNativeColor(uint32_t colour) {
  Renderer* renderer = services().find<Renderer>();
  return renderer != nullptr ? renderer->toNativeColor(colour) : colour;
}

void freeHitMask(ImageRecord* object) {
  delete object->hitMask;
  object->hitMask = nullptr;
}

void postLoading(ImageRecord* object) {
  if (PictureEventPoster* poster = services().find<PictureEventPoster>()) poster->postLoading(object);
}

void postLoad(ImageRecord* object) {
  if (PictureEventPoster* poster = services().find<PictureEventPoster>()) poster->postLoad(object);
}

void showLoaded(ImageRecord* object) {
  if (object->state == kPictureStateShown) return;
  object->state = kPictureStateShown;
  postLoad(object);
}

// What the look-ups below do for a picture whose entries are loaded.
const AtlasSlot* prepareResolved(ImageRecord* object, const ResolvedPicture& resolved) {
  if (const Image* picture = resolved.image->image()) {
    object->base.native = {static_cast<float>(picture->width), static_cast<float>(picture->height)};
    visobj2dDefaultSize(&object->base);
  }
  showLoaded(object);
  const AtlasSlot* slot = resolved.texture->slot();
  return slot != nullptr && slot->page != nullptr ? slot : nullptr;
}

// A picture still loading: it draws nothing and says so every 250 ms.
const AtlasSlot* waitForLoad(ImageRecord* object) {
  object->state = kPictureStateWaiting;
  const uint32_t now = currentMilliseconds();
  if (now - object->loadingTicks >= kLoadingInterval) {
    object->loadingTicks = now;
    postLoading(object);
  }
  return nullptr;
}

// The look-ups in the caches, for a picture whose entries are not kept.
[[gnu::noinline]] const AtlasSlot* prepareLookedUp(ImageRecord* object, CacheGenerations before) {
  ImageCachePointer entry = loadImageForObject(object);
  if (entry == nullptr) return nullptr;
  if (entry->state() == kEntryQueued) return waitForLoad(object);
  if (!entry->isLoaded()) return nullptr;
  TextureCachePointer texture =
      getOrCreateTexture(toWideOrEmpty(object->filename), object->maxWidth, object->maxHeight, object->hasMipmaps);
  // A picture decoded on the loader thread also goes up to its page a share
  // per frame, so a large one never holds up a frame. Until it is all up it
  // is still loading, and "on_load" comes with the first frame it is drawn.
  if (object->async && !texture->loadStep() && texture->state() <= kEntryLoaded) return waitForLoad(object);
  showLoaded(object);
  if (!texture->load() || texture->slot() == nullptr || texture->slot()->page == nullptr) return nullptr;
  rememberResolvedPicture(*object, entry, texture, before);
  return texture->slot();
}

// Steps before any geometry: loading, its events and the texture. Entries
// resolved before are kept only while neither cache has dropped one, so an
// entry the cache has dropped is never drawn from a freed slot. Inlined
// into each draw, as every picture takes it every frame.
[[gnu::always_inline]] inline const AtlasSlot* preparePicture(ImageRecord* object) {
  object->deferLoading = false;
  const ResolvedPicture resolved = findResolvedPicture(*object);
  if (resolved.texture != nullptr) return prepareResolved(object, resolved);
  return prepareLookedUp(object, resolved.generations);
}

PictureUv slotUv(const AtlasSlot& slot) {
  return {slot.corners[0].u, slot.corners[0].v, slot.corners[3].u, slot.corners[3].v};
}

// The object's own component with the picture's unlit white material.
MeshComponent* pictureComponent(ImageRecord* object, const AtlasSlot& slot, int32_t vertices, int32_t indices) {
  MeshComponent* component = visobjOwnSingleComponent(&object->base.base, kPrimitiveTriangles, vertices, indices);
  if (component == nullptr) return nullptr;
  Material& material = component->material;
  material.additiveColor = false;
  material.lighting = false;
  material.diffuse = kOpaqueWhite;
  TextureRecord& first = material.texture[0];
  first.texture = slot.page->texture;
  first.hasMipmaps = (slot.page->flags & kSlotMipmaps) != 0;
  return component;
}

void setExtent(MeshComponent& component, const PictureUv& uv) {
  component.material.texture[0].extent = {uv.u0, uv.v0, uv.u1, uv.v1};
}

ReflectionSettings reflectionOf(const PictureReflection& reflection) {
  return {reflection.gap, reflection.minAlpha, reflection.maxAlpha, reflection.reflectionScale};
}

void initReflection(PictureReflection& reflection) {
  reflection.gap = 0;
  reflection.minAlpha = 0;
  reflection.maxAlpha = 255;
  reflection.reflectionScale = 1.0f;
}

void initAlignment(PictureAlignment& alignment) {
  alignment.valign = kValignCentre;
  alignment.align = kAlignCentre;
}

// The plain quad or its reflection over a (possibly cropped) rectangle.
// Inlined into each class's draw, which leaves out the steps it has none of.
[[gnu::always_inline]] inline int32_t drawQuad(ImageRecord* object, const PictureReflection* reflection,
                                               const PictureAlignment* alignment) {
  const AtlasSlot* slot = preparePicture(object);
  if (slot == nullptr) return -1;
  const int32_t vertices = reflection != nullptr ? kReflectedVertices : kQuadVertices;
  const int32_t indices = reflection != nullptr ? kReflectedIndices : kQuadIndices;
  MeshComponent* component = pictureComponent(object, *slot, vertices, indices);
  if (component == nullptr) return -1;
  const PictureUv whole = slotUv(*slot);
  const Vec2 size = object->base.size;
  const PictureUv shown = alignment != nullptr
                              ? cropToCover(size, object->base.native, whole, alignment->align, alignment->valign)
                              : whole;
  if (reflection != nullptr) {
    buildReflectedPicture(*component, size, shown, reflectionOf(*reflection), rendererNativeColor);
  } else {
    buildPictureQuad(*component, size, shown);
  }
  setExtent(*component, whole);
  return 0;
}

}  // namespace

void initImageObject(ImageRecord* object) {
  if (object == nullptr) return;
  initVisobj2d(&object->base);
  object->filename = nullptr;
  object->state = kPictureStateNew;
  object->loadingTicks = 0;
  object->maxWidth = 0;
  object->maxHeight = 0;
  object->deferLoading = false;
  object->async = false;
  object->isAlphaTested = true;
  object->hasMipmaps = true;
  object->hitMaskDirty = false;
  object->hitMask = nullptr;
  object->base.base.renderCallback = drawImage;
  object->base.base.hitCallback = pictureHitTest;
}

void initImageReflected(ImageReflectedRecord* object) {
  if (object == nullptr) return;
  initImageObject(&object->base);
  initReflection(object->reflection);
  object->base.base.base.renderCallback = drawImageReflected;
}

void initImageRect(ImageRectRecord* object) {
  if (object == nullptr) return;
  initImageObject(&object->base);
  initAlignment(object->alignment);
  object->base.base.base.renderCallback = drawImageRect;
}

void initImageRectReflected(ImageRectReflectedRecord* object) {
  if (object == nullptr) return;
  initImageObject(&object->base);
  initReflection(object->reflection);
  initAlignment(object->alignment);
  object->base.base.base.renderCallback = drawImageRectReflected;
}

void initImageSlicer(ImageSlicerRecord* object) {
  if (object == nullptr) return;
  initImageObject(&object->base);
  object->base.hasMipmaps = false;
  object->sliceLeft = object->sliceRight = object->sliceTop = object->sliceBottom = 0;
  object->contentsPosition = {0.0f, 0.0f};
  object->contentsSize = {0.0f, 0.0f};
  object->base.base.base.renderCallback = drawImageSlicer;
}

void destroyPicture(ImageRecord* object) {
  if (object == nullptr) return;
  freeHitMask(object);
  visobjReleaseMeshComponents(&object->base.base);
}

void imageOnSetFilename(ImageRecord* object) {
  if (object == nullptr) return;
  object->hitMaskDirty = true;
  object->state = kPictureStateNew;
  if (object->deferLoading) {
    object->base.native = {0.0f, 0.0f};
    visobj2dDefaultSize(&object->base);
    return;
  }
  loadImageForObject(object);
}

void imageOnSetAlphaTested(ImageRecord* object) {
  if (object != nullptr) object->hitMaskDirty = true;
}

ImageCachePointer loadImageForObject(ImageRecord* object) {
  if (object == nullptr || isEmptyString(object->filename)) return nullptr;
  ImageCachePointer entry =
      getOrCreateImageEntry(toWideOrEmpty(object->filename), object->maxWidth, object->maxHeight);
  // Not loaded: still on the loader thread, or failed (here or there). A
  // failed entry is never read again, so this logs once per file and size.
  const bool loaded = object->async ? imageCache().loadAsync(entry) : entry->load();
  if (!loaded) {
    if (entry->claimFailureReport()) {
      logPrintf(kLogWarning, "image: cannot load '%s'", toUtf8OrEmpty(object->filename).c_str());
    }
    return entry;
  }
  if (const Image* picture = entry->image()) {
    object->base.native = {static_cast<float>(picture->width), static_cast<float>(picture->height)};
    visobj2dDefaultSize(&object->base);
  }
  return entry;
}

int32_t drawImage(VisobjRecord* object) { return drawQuad(asImage(object), nullptr, nullptr); }

int32_t drawImageReflected(VisobjRecord* object) {
  auto* reflected = reinterpret_cast<ImageReflectedRecord*>(object);
  return drawQuad(&reflected->base, &reflected->reflection, nullptr);
}

int32_t drawImageRect(VisobjRecord* object) {
  auto* rect = reinterpret_cast<ImageRectRecord*>(object);
  return drawQuad(&rect->base, nullptr, &rect->alignment);
}

int32_t drawImageRectReflected(VisobjRecord* object) {
  auto* rect = reinterpret_cast<ImageRectReflectedRecord*>(object);
  return drawQuad(&rect->base, &rect->reflection, &rect->alignment);
}

int32_t drawImageSlicer(VisobjRecord* object) {
  auto* slicer = reinterpret_cast<ImageSlicerRecord*>(object);
  const AtlasSlot* slot = preparePicture(&slicer->base);
  if (slot == nullptr) return -1;
  MeshComponent* component = pictureComponent(&slicer->base, *slot, kSlicerVertices, kSlicerIndices);
  if (component == nullptr) return -1;
  const SliceSettings slices{slicer->sliceLeft, slicer->sliceRight, slicer->sliceTop, slicer->sliceBottom};
  const SlicerContents contents =
      buildSlicer(*component, slicer->base.base.size, slicer->base.base.native, slotUv(*slot), slices);
  slicer->contentsPosition = contents.position;
  slicer->contentsSize = contents.size;
  // Stretched cells would bleed into each other's mipmaps.
  component->material.texture[0].hasMipmaps = false;
  return 0;
}

bool pictureHitTest(VisobjRecord* base, const Vec2* point) {
  ImageRecord* object = asImage(base);
  if (object == nullptr || point == nullptr) return false;
  if (object->hitMaskDirty) {
    freeHitMask(object);
    object->hitMaskDirty = false;
    if (!isEmptyString(object->filename) && object->isAlphaTested) {
      ImageCachePointer full = getOrCreateImageEntry(toWideOrEmpty(object->filename), 0, 0);
      if (full->load() && full->image() != nullptr) object->hitMask = buildAlphaHitMask(*full->image()).release();
    }
  }
  Mat4 inverse{};
  mat4::inverseAffine(base->worldMatrix, inverse);
  Vec3 local{point->x, point->y, 0.0f};
  mat4::transformPoint(inverse, local);
  return pictureHitAt(object->hitMask, {local.x, local.y}, object->base.size, object->base.native);
}

bool imageSaveAs(ImageRecord* object, ScriptString* fileName, float quality) {
  if (object == nullptr || isEmptyString(fileName) || isEmptyString(object->filename)) return false;
  ImageCachePointer entry =
      getOrCreateImageEntry(toWideOrEmpty(object->filename), object->maxWidth, object->maxHeight);
  if (!entry->load() || entry->image() == nullptr) return false;
  return saveImage(toUtf8OrEmpty(fileName).c_str(), *entry->image(), quality) == 0;
}

ScriptString* imageGetTag(ImageRecord*, ScriptString*) { return nullptr; }

const AtlasSlot* preparePictureSlot(ImageRecord* object) { return object != nullptr ? preparePicture(object) : nullptr; }

}  // namespace quarix
