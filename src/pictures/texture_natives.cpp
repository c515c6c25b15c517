// The texture classes' records. A texture_2d owns one dedicated atlas page,
// so its page texture is its own and can be read back or replaced whole.
#include "pictures/texture_natives.h"

#include <cstring>
#include <memory>
#include <vector>

#include "assets/file_cache.h"
#include "images/image.h"
#include "images/image_files.h"
#include "pictures/picture_natives.h"
#include "renderers/atlas/texture_atlas.h"
#include "renderers/renderer.h"
#include "renderers/texture.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

// Sets up, copies, loads, reads back and saves the records behind the texture classes. Loading
// decodes a file, uploads it into a dedicated atlas slot and then points the record at that slot's
// page texture. Saving copies the page into an Image first, while a colour query reads one pixel
// straight from the page. The slot is the owned state; base.texture merely refers to the texture
// inside it, so it must be cleared or replaced when the slot is freed.
constexpr int32_t kOpaqueAlpha = 0xFF;

// initTextureRecord clears the whole record, header included.
void resetKeepingHeader(TextureRecord& record) {
  // A copy by value, because the next call overwrites the original.
  const ObjectHeaderLayout header = record.header;
  initTextureRecord(record);
  record.header = header;
}

// Goes through the slot the record owns, not base.texture, and gives null while no page is
// attached.
Texture* pageTexture(const Texture2dRecord* texture) {
  if (texture->slot == nullptr || texture->slot->page == nullptr) return nullptr;
  return texture->slot->page->texture;
}

// The content of the page (w x h from its first row), rows bottom first as
// an Image keeps them; null when there is nothing to read.
std::unique_ptr<Image> readContent(Texture2dRecord* texture) {
  Renderer* renderer = services().find<Renderer>();
  // Filling the slot comes before asking for its page texture, which may not exist until then; a
  // result other than 0 is a failure.
  if (renderer == nullptr || texture->slot == nullptr || textureAtlas().atlasFillSlot(texture->slot) != 0) {
    return nullptr;
  }
  Texture* page = pageTexture(texture);
  if (page == nullptr) return nullptr;
  const auto width = static_cast<int32_t>(texture->size.x);
  const auto height = static_cast<int32_t>(texture->size.y);
  // The size is a script member and need not match the page, so it is checked before the read. A
  // 100 x 50 content on a 128 x 64 page passes and only the 100 x 50 part is read; a size of 0 or
  // one beyond the page gives null.
  if (width <= 0 || height <= 0 || width > page->width || height > page->height) return nullptr;
  std::unique_ptr<Image> content(newImage(static_cast<uint32_t>(page->format), width, height));
  if (content == nullptr || content->pixels == nullptr) return nullptr;
  if (renderer->readTexturePixels(page, 0, 0, width, height, content->pixels) != 0) return nullptr;
  return content;
}

bool save(const Image& image, const ScriptString* fileName, float quality) {
  return !isEmptyString(fileName) && saveImage(toUtf8OrEmpty(fileName).c_str(), image, quality) == 0;
}

}  // namespace

void initTextureObject(TextureRecord* texture) {
  if (texture != nullptr) resetKeepingHeader(*texture);
}

void assignTextureRecord(TextureRecord* target, const TextureRecord* source) {
  if (target == nullptr || source == nullptr) {
    logPrintf(kLogWarning, "TEXTURE assignment: no %s record", target == nullptr ? "target" : "source");
    return;
  }
  // Saved before the copy, which replaces the header too. A TEXTURE record has 112 bytes and a
  // texture_2d 136, so the type must keep matching the target's memory.
  void* const layer = target->header.layer;
  const int32_t type = target->header.type;
  copyTextureRecord(*target, *source);
  target->header.layer = layer;
  target->header.type = type;
}

void initTexture1d(Texture1dRecord* texture) {
  if (texture == nullptr) return;
  resetKeepingHeader(texture->base);
  // Set after the reset, which would otherwise wipe the kind again.
  texture->base.textureType = kTexture1d;
  texture->size = 0.0f;
  texture->filename = nullptr;
}

// Meant for a fresh record: the slot pointer is overwritten without being freed, so calling this
// on a loaded texture would lose its page.
void initTexture2d(Texture2dRecord* texture) {
  if (texture == nullptr) return;
  resetKeepingHeader(texture->base);
  texture->base.textureType = kTexture2d;
  texture->size = {0.0f, 0.0f};
  texture->filename = nullptr;
  texture->slot = nullptr;
}

void initTexture3d(Texture3dRecord* texture) {
  if (texture == nullptr) return;
  resetKeepingHeader(texture->base);
  texture->base.textureType = kTexture3d;
  texture->size = {0.0f, 0.0f, 0.0f};
  texture->filename = nullptr;
}

void initThumbnail(ThumbnailRecord* thumbnail) {
  if (thumbnail == nullptr) return;
  initImageObject(&thumbnail->base);
  // The limits follow initImageObject so that its defaults do not replace them.
  thumbnail->base.maxWidth = kThumbnailSide;
  thumbnail->base.maxHeight = kThumbnailSide;
  thumbnail->preferred = {0.0f, 0.0f};
}

// Clearing the slot makes a second call do nothing, for instance when the destructor runs after an
// earlier release. base.texture is not touched, so a caller that keeps using the record has to
// reset it.
void releaseTexture2d(Texture2dRecord* texture) {
  if (texture == nullptr || texture->slot == nullptr) return;
  textureAtlas().atlasFree(texture->slot);
  texture->slot = nullptr;
}

void loadTexture2d(Texture2dRecord* texture) {
  if (texture == nullptr) return;
  // The old page goes before the name is looked at, so setting an empty name unloads the picture.
  // An early return below leaves "size" at its former value.
  releaseTexture2d(texture);
  texture->base.texture = nullptr;
  texture->base.hasMipmaps = false;
  if (isEmptyString(texture->filename)) return;

  FileCachePointer file = getOrCreateFileEntry(toWideOrEmpty(texture->filename));
  if (!file->load() || file->data() == nullptr) return;
  const std::string name = toUtf8OrEmpty(texture->filename);
  std::unique_ptr<Image> picture(decodeImage(name.c_str(), file->data(), file->size(), 0, 0));
  if (picture == nullptr || picture->pixels == nullptr) return;

  AtlasSlot* slot = textureAtlas().atlasAllocateDedicated(static_cast<int32_t>(picture->type), kSlotMipmaps,
                                                          picture->width, picture->height);
  if (slot == nullptr) return;
  if (textureAtlas().atlasUpload(slot, picture->pixels) != 0 || slot->page == nullptr ||
      slot->page->texture == nullptr) {
    // The record does not hold the slot yet, so its destructor could not free it; it has to be
    // given back here.
    textureAtlas().atlasFree(slot);
    return;
  }
  // Ownership passes to the record only now, after the upload has succeeded.
  texture->slot = slot;
  texture->size = {static_cast<float>(slot->width), static_cast<float>(slot->height)};
  Texture* page = slot->page->texture;
  page->name = toWideOrEmpty(texture->filename);
  texture->base.texture = page;
  // Records what the page really has, not the mipmaps that were asked for.
  texture->base.hasMipmaps = page->hasMipmaps;
}

uint32_t texture2dGetColor(Texture2dRecord* texture, int32_t x, int32_t y) {
  if (texture == nullptr) return 0;
  Texture* page = pageTexture(texture);
  Renderer* renderer = services().find<Renderer>();
  if (page == nullptr || renderer == nullptr) return 0;
  // The limits are those of the page, not of the "size" member: on a page 128 wide, x may be 0 to
  // 127.
  if (x < 0 || x > page->width - 1) {
    logPrintf(kLogWarning, "Get color x value out of bounds");
    return 0;
  }
  if (y < 0 || y > page->height - 1) {
    logPrintf(kLogWarning, "Get color y value out of bounds");
    return 0;
  }
  // One pixel of the texture's own format, at most four bytes.
  uint8_t pixel[4] = {0, 0, 0, 0};
  // Tested before the read, because a larger pixel would be written past the end of the four-byte
  // buffer.
  if (page->bytesPerPixel < 1 || page->bytesPerPixel > 4) return 0;
  if (renderer->readTexturePixels(page, x, y, 1, 1, pixel) != 0) return 0;
  // A one-byte format holds a single value, repeated as grey: 0x80 becomes 0x808080FF.
  if (page->bytesPerPixel == 1) pixel[1] = pixel[2] = pixel[0];
  // Bytes 0x12, 0x34, 0x56 give 0x123456FF; a stored fourth byte is ignored. The casts come before
  // the shifts because a byte of 0x80 or more shifted by 24 does not fit a signed int.
  return (static_cast<uint32_t>(pixel[0]) << 24) | (static_cast<uint32_t>(pixel[1]) << 16) |
         (static_cast<uint32_t>(pixel[2]) << 8) | kOpaqueAlpha;
}

bool texture2dSaveAs(Texture2dRecord* texture, ScriptString* fileName, float quality) {
  // The name is tested here as well as in save, which spares reading the pixels back for nothing.
  if (texture == nullptr || isEmptyString(fileName)) return false;
  std::unique_ptr<Image> content = readContent(texture);
  return content != nullptr && save(*content, fileName, quality);
}

bool texture2dSaveRectAs(Texture2dRecord* texture, ScriptString* fileName, int32_t x, int32_t y, int32_t width,
                         int32_t height) {
  if (texture == nullptr || isEmptyString(fileName)) return false;
  std::unique_ptr<Image> content = readContent(texture);
  if (content == nullptr) return false;
  // Cuts the copy made by readContent; the page itself keeps its full content.
  content->crop(x, y, width, height);
  return save(*content, fileName, 1.0f);
}

void updateTextureFromPixels(TextureRecord* texture, const void* pixels, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
  if (texture == nullptr || texture->texture == nullptr || pixels == nullptr) return;
  Texture* target = texture->texture;
  // The rectangle has to be as large as the whole texture, so 0, 0 is the only origin that keeps
  // it inside.
  if (width != target->width || height != target->height) {
    logPrintf(kLogWarning, "Texture does not yet support different sizes");
    return;
  }
  if (Renderer* renderer = services().find<Renderer>()) renderer->textureUpdateRect(target, x, y, width, height, pixels);
}

}  // namespace quarix
